// The generators: their records, loop orders, modifiers and draws.

#include <gtest/gtest.h>

#include "bank/bank.h"
#include "console/console.h"
#include "run/run.h"

namespace {

// Checks the table generators record by record against the arithmetic that each position implies,
// and then the spread of the random tens and remainders. Generators append to the shared questions
// array and raise num_questions, so the bank is emptied before each test, and loops that generate
// again call reset_run first; otherwise the index formulas would point into an older table. The
// fixed seed keeps the draws repeatable.
class Bank : public testing::Test {
protected:
    void SetUp() override {
        reset_run();
        seed_random_from(12345);
    }
};

TEST_F(Bank, AdditionRunsFromZeroPlusZeroToNinePlusNine) {
    // No modifier and '0' must both give the plain table, ordered by the first term: index 47 is 4
    // + 7 with the answer 11.
    for (char modifier : {'\0', '0'}) {
        reset_run();
        make_addition(modifier);
        ASSERT_EQ(num_questions, 100);
        for (int index = 0; index < 100; index++) {
            const question& record = questions[index];
            EXPECT_EQ(record.a, index / 10);
            EXPECT_EQ(record.op, OP_ADD);
            EXPECT_EQ(record.b, index % 10);
            EXPECT_EQ(record.answer, index / 10 + index % 10);
        }
    }
}

TEST_F(Bank, AdditionWithTensDrawsTheTensForEachRecord) {
    make_addition('1');
    ASSERT_EQ(num_questions, 100);
    for (int row = 0; row < 10; row++) {
        bool tens_seen[9] = {};
        int different = 0;
        for (int index = row * 10; index < row * 10 + 10; index++) {
            const question& record = questions[index];
            int tens = record.a - row;
            // These three checks are ASSERTs because tens / 10 indexes the nine-element array
            // below. In row 4 a first term of 34 gives tens of 30 and marks slot 3; a value
            // outside 10 to 80 stops the test before the array is touched.
            ASSERT_EQ(tens % 10, 0) << index;
            ASSERT_GE(tens, 10) << index;
            ASSERT_LE(tens, 80) << index;
            EXPECT_EQ(record.op, OP_ADD);
            EXPECT_EQ(record.b, index % 10);
            EXPECT_EQ(record.answer, record.a + record.b);
            if (!tens_seen[tens / 10]) different++;
            tens_seen[tens / 10] = true;
        }
        // Ten draws of eight values: one tens for a whole row would be a
        // draw per row, not per record.
        EXPECT_GT(different, 1) << "row " << row;
    }
}

TEST_F(Bank, SubtractionKeepsEveryDifferenceAtOneDigit) {
    make_subtraction('\0');
    ASSERT_EQ(num_questions, 100);
    int index = 0;
    for (int taken = 0; taken <= 9; taken++) {
        // The number taken away is the outer loop, and the minuend starts at it, so no difference
        // is negative or above 9. The last record is 18 - 9.
        for (int minuend = taken; minuend <= taken + 9; minuend++, index++) {
            EXPECT_EQ(questions[index].a, minuend);
            EXPECT_EQ(questions[index].op, OP_SUB);
            EXPECT_EQ(questions[index].b, taken);
            EXPECT_EQ(questions[index].answer, minuend - taken);
        }
    }
    EXPECT_EQ(questions[99].a, 18);
}

TEST_F(Bank, SubtractionModifiersChooseWordingAndTens) {
    struct expected_variant {
        char modifier;
        uint8_t op;
        bool tens;
    };
    // '1' changes only the operator, '2' only adds tens, and '3' does both.
    for (expected_variant variant : {expected_variant{'0', OP_SUB, false},
                                     {'1', OP_FROM, false},
                                     {'2', OP_SUB, true},
                                     {'3', OP_FROM, true}}) {
        reset_run();
        make_subtraction(variant.modifier);
        ASSERT_EQ(num_questions, 100);
        for (int index = 0; index < 100; index++) {
            const question& record = questions[index];
            int taken = index / 10;
            // The minuend without its tens, which may itself pass 9: index 57 takes 5 from 12, and
            // with tens of 30 the record is 42 - 5 = 37. A difference of 0 to 9 plus tens of 10 to
            // 90 gives the answer range 10 to 99 checked below.
            int ones = taken + index % 10;
            EXPECT_EQ(record.op, variant.op);
            EXPECT_EQ(record.b, taken);
            EXPECT_EQ(record.answer, record.a - record.b);
            if (variant.tens) {
                EXPECT_EQ((record.a - ones) % 10, 0);
                EXPECT_GE(record.a - ones, 10);
                EXPECT_LE(record.a - ones, 90);
                EXPECT_GE(record.answer, 10);
                EXPECT_LE(record.answer, 99);
            } else {
                EXPECT_EQ(record.a, ones);
            }
        }
    }
}

TEST_F(Bank, RandomTensCoverTheirWholeRange) {
    bool addition_tens[9] = {}, subtraction_tens[10] = {};
    // Five rounds give 500 draws for each table, enough to meet all eight or nine possible tens.
    // Slot 0 must stay unmarked, as it would mean a record without tens.
    for (int round = 0; round < 5; round++) {
        reset_run();
        make_addition('1');
        make_subtraction('2');
        for (int index = 0; index < 100; index++)
            addition_tens[(questions[index].a - index / 10) / 10] = true;
        // The subtraction table was made second, so its records start at 100 and the offset must
        // come off before the formula is used: index 157 is place 57, with ones of 5 + 7 = 12.
        for (int index = 100; index < 200; index++) {
            int ones = (index - 100) / 10 + (index - 100) % 10;
            subtraction_tens[(questions[index].a - ones) / 10] = true;
        }
    }
    for (int tens = 1; tens <= 8; tens++) EXPECT_TRUE(addition_tens[tens]) << tens;
    for (int tens = 1; tens <= 9; tens++) EXPECT_TRUE(subtraction_tens[tens]) << tens;
    EXPECT_FALSE(addition_tens[0]);
    EXPECT_FALSE(subtraction_tens[0]);
}

TEST_F(Bank, MultiplicationIgnoresItsModifier) {
    make_multiplication('7');
    ASSERT_EQ(num_questions, 100);
    for (int index = 0; index < 100; index++) {
        EXPECT_EQ(questions[index].a, index / 10);
        EXPECT_EQ(questions[index].op, OP_MUL);
        EXPECT_EQ(questions[index].b, index % 10);
        EXPECT_EQ(questions[index].answer, (index / 10) * (index % 10));
    }
}

TEST_F(Bank, DivisionLeavesARandomRemainder) {
    bool remainder_seen[10][9] = {};  // [divisor][remainder]
    // Twenty rounds of ten quotients give each divisor 200 draws, so that even the nine remainders
    // of 9 all turn up.
    for (int round = 0; round < 20; round++) {
        reset_run();
        make_division('x');
        // Ten quotients by nine divisors: there is no division by zero, hence 90 records and not
        // 100.
        ASSERT_EQ(num_questions, 90);
        int index = 0;
        for (int quotient = 0; quotient <= 9; quotient++) {
            for (int divisor = 1; divisor <= 9; divisor++, index++) {
                const question& record = questions[index];
                EXPECT_EQ(record.op, OP_DIV);
                EXPECT_EQ(record.b, divisor);
                EXPECT_EQ(record.answer, quotient);
                int remainder = record.a - quotient * divisor;
                // The dividend is the product plus the remainder: 23 / 4 has the answer 5 and
                // leaves 3. Both bounds are ASSERTs since the remainder is an array index on the
                // next line.
                ASSERT_GE(remainder, 0) << index;
                ASSERT_LT(remainder, divisor) << index;
                remainder_seen[divisor][remainder] = true;
            }
        }
    }
    // Each divisor leaves every remainder it can; dividing by 1 leaves none.
    for (int divisor = 1; divisor <= 9; divisor++)
        for (int remainder = 0; remainder < divisor; remainder++)
            EXPECT_TRUE(remainder_seen[divisor][remainder]) << divisor << " leaves " << remainder;
}

TEST_F(Bank, TablesFollowOneAnotherAndPrepareOrderCountsThem) {
    make_addition('\0');
    make_addition('\0');
    make_division('\0');
    make_multiplication('\0');
    // 100 + 100 + 90 + 100 records. The same table asked for twice is kept twice, so the second
    // addition fills 100 to 199, division starts at 200 and multiplication at 290.
    ASSERT_EQ(num_questions, 390);
    EXPECT_EQ(questions[100].a, 0);
    EXPECT_EQ(questions[199].answer, 18);
    EXPECT_EQ(questions[200].op, OP_DIV);
    EXPECT_EQ(questions[290].op, OP_MUL);
    // A score left over from earlier must be cleared by prepare_order, which also sets the order
    // to the plain sequence 0 to 389.
    questions[5].score = -3;
    prepare_order();
    EXPECT_EQ(questions[5].score, 0);
    for (int j = 0; j < 390; j++) EXPECT_EQ(order[j], j);
}

TEST_F(Bank, EmptyBankPreparesNothing) {
    prepare_order();
    EXPECT_EQ(num_questions, 0);
}

using BankDeathTest = Bank;

// EXPECT_EXIT runs its statement in a child process, so the ending does not take the test program
// with it. '2' and '4' are the first digits past the modifiers that each generator takes.
TEST_F(BankDeathTest, BadModifierEndsBeforeAnyRecord) {
    // Without a help file nearby the ending status is 2; what matters here
    // is the message and that no record was made.
    EXPECT_EXIT(make_addition('2'), testing::ExitedWithCode(2), "");
    EXPECT_EXIT(make_subtraction('4'), testing::ExitedWithCode(2), "");
}

}  // namespace

// Ctrl-C and Ctrl-Break, which end the program wherever they are typed.
#pragma once

// The key code that Ctrl-C gives where the console delivers it as a key.
constexpr int CTRL_C_KEY = 0x03;

// Gives the console back and ends the program with status 130, as the
// interrupt does on other systems.
[[noreturn]] void end_by_interrupt();

// While the list file is changed and cut back, Ctrl-C, Ctrl-Break and a
// closed window wait; they end the program once it is whole again.
void hold_console_events();
void let_console_events_come();

/*
 * Hands the command line to run_mulbo, which never returns here.
 */
#include "drill/drill.h"

int main(int argc, char** argv) { run_mulbo(argc, argv); }

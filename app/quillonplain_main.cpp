/*
 * Runs the program as its plain edition, returning RunProgram's result as the exit status.
 */
#include "shell/programstart.h"

int main(int argc, char **argv)
{
    return RunProgram(argc, argv, Edition::Plain);
}

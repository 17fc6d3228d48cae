/*
 * Starts the program through tp::runProgram and exits with its result.
 */
#include "EntrySequence.h"

int main(int argc, char** argv)
{
    return tp::runProgram(argc, argv);
}

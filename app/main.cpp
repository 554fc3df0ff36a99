/*
 * Hands the command line to Startup::run and returns its result.
 */
#include "app/startup.h"

int main(int argc, char *argv[])
{
    return Startup::run(argc, argv);
}

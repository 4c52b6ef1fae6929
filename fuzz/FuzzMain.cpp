// What every fuzz target does before its first input: start Qt.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    vorn::fuzz::StartQt(argc, argv);
    return 0;
}

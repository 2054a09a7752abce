// The process entry point of the program's executables.
#include "platform/framework/cwinapp.h"

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }

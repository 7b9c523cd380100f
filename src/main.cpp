#include <span>

#include "app/run.h"

int main(int argc, char** argv) { wendrilo::app::run(std::span<char* const>(argv + 1, argc - 1)); }

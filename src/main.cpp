#include "app/run.h"

int main() { wendrilo::app::run(); }

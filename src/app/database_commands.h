#pragma once

#include "app/call.h"

namespace wendrilo::app {

// The database commands' tasks, as the command table names them. Each does its
// whole work in one step on its worker thread, waiting for the lock included;
// exec and run then copy a long write-ahead log back into the file, once their
// answer has gone.
void db_open(Call& call);
void db_exec(Call& call);
void db_run(Call& call);
void db_select(Call& call);
void db_close(Call& call);
void db_destroy(Call& call);

}  // namespace wendrilo::app

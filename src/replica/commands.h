#pragma once

#include "app/call.h"

namespace wendrilo::replica {

// The database commands' tasks, as the command table names them. Each does its
// whole work in one step on its worker thread, waiting for the lock included.
void db_open(app::Call& call);
void db_exec(app::Call& call);
void db_run(app::Call& call);
void db_select(app::Call& call);
void db_close(app::Call& call);
void db_destroy(app::Call& call);

}  // namespace wendrilo::replica

// A power cut while sales are posted: the harness loses everything it wrote
// and had not asked the file system to sync (the power_cut library). Every
// sale whose COMMIT answered is there afterwards, whole; a sale that had not
// answered is whole or absent.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "doors_driver.h"

namespace wendrilo::doors_test {
namespace {

// Each sale is 13 requests: BEGIN, the invoice, kLines item rows with kLines stock updates, and
// COMMIT. With the 12 opening lines, the run sends 12 + 120 × 13 = 1572 requests.
constexpr int kSales = 120;
constexpr int kLines = 5;
constexpr int kProducts = 8;
// Each product starts with this quantity. The check adds back every item's qty, so a sale kept
// only in part, with stock taken but items missing or the reverse, shows as a total other than
// kStock.
constexpr int kStock = 100000;
// Large enough that the log passes the copy mark within the run, so the
// log is copied back into the database file while sales go on.
constexpr std::size_t kReceiptBytes = 30000;
// Must match the status the preload library exits with when the power goes, so a cut is told apart
// from an ordinary end of the run.
constexpr int kCutStatus = 86;

std::string exec(const std::string& id, const std::string& sql) {
  return request(id, "wendrilo_db_exec", {{"sql", sql}});
}

std::string run_sql(const std::string& id, const std::string& sql, ordered_json params) {
  return request(id, "wendrilo_db_run", statement(sql, std::move(params)));
}

std::string product(int n) { return "p" + std::to_string(n % kProducts); }

// The statements a posting sends for sale n, as one transaction.
void post_sale(std::vector<std::string>& lines, int n) {
  const std::string id = "s" + std::to_string(n);
  // BEGIN IMMEDIATE takes the write lock at once, so every statement of the sale lands in the
  // single transaction that COMMIT ends.
  lines.push_back(exec(id + "-begin", "BEGIN IMMEDIATE"));
  // Sale 27 gets a receipt of 30000 'b's. The check later expects each kept receipt at full
  // length.
  lines.push_back(run_sql(id + "-invoice", "INSERT INTO invoices (id, number, receipt) VALUES (?, ?, ?)",
                          {id, n, std::string(kReceiptBytes, static_cast<char>('a' + n % 26))}));
  for (int line = 0; line < kLines; ++line) {
    lines.push_back(run_sql(id + "-line" + std::to_string(line),
                            "INSERT INTO invoice_items (invoice_id, line, "
                            "product, qty) VALUES (?, ?, ?, ?)",
                            {id, line, product(n + line), 1 + line}));
    lines.push_back(run_sql(id + "-stock" + std::to_string(line), "UPDATE stock SET qty = qty - ? WHERE product = ?",
                            {1 + line, product(n + line)}));
  }
  // A sale counts as answered only if this commit's answer arrives and is ok.
  lines.push_back(request(id + "-commit", "wendrilo_db_exec", {{"sql", "COMMIT"}, {"whole", true}}));
}

// The schema and starting stock come before the sales, so an early cut can leave no tables at all,
// a case the check handles on its own.
std::vector<std::string> posting_run() {
  std::vector<std::string> lines = {
      request("open", "wendrilo_db_open", {{"filename", "shop.sqlite3"}}),
      exec("invoices",
           "CREATE TABLE IF NOT EXISTS invoices (id TEXT PRIMARY "
           "KEY, number INTEGER NOT NULL UNIQUE, "
           "receipt TEXT NOT NULL)"),
      exec("items",
           "CREATE TABLE IF NOT EXISTS invoice_items (invoice_id TEXT "
           "NOT NULL, line INTEGER NOT NULL, "
           "product TEXT NOT NULL, qty INTEGER NOT NULL, PRIMARY KEY "
           "(invoice_id, line))"),
      exec("stock",
           "CREATE TABLE IF NOT EXISTS stock (product TEXT PRIMARY "
           "KEY, qty INTEGER NOT NULL)"),
  };
  for (int p = 0; p < kProducts; ++p) {
    lines.push_back(run_sql("stock-" + std::to_string(p), "INSERT OR IGNORE INTO stock (product, qty) VALUES (?, ?)",
                            {product(p), kStock}));
  }
  for (int n = 0; n < kSales; ++n) post_sale(lines, n);
  return lines;
}

// An empty file counts operations on every file below the data directory. at is the 1-based count
// at which the power goes, and when names the case in the trace.
struct Cut {
  // Which operations are counted: those on every file, or on the named one.
  const char* file;
  long at;
  const char* when;
};

TEST(PowerCut, EverySaleWhoseCommitAnsweredSurvives) {
  // Each count must fall before the run's last counted operation, or the run ends normally and the
  // status assertion fails.
  const Cut cuts[] = {
      {"", 1, "as the database file is first written"},
      {"", 25, "while the schema is made"},
      {"", 150, "among the first sales"},
      {"", 431, "in the middle of a sale"},
      {"", 900, "after many sales"},
      {"shop.sqlite3-wal", 700, "in the log, late in the run"},
      {"shop.sqlite3", 8, "as the log is first copied back into the database file"},
      {"shop.sqlite3", 150, "while the log is copied back"},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.when);
    ScratchHome home;
    // Shell-style environment assignments that preload the library and confine the model to this
    // home's data directory. An empty file still sets WENDRILO_POWER_CUT_FILE, which the model
    // reads as every file.
    const std::string power_cut = "LD_PRELOAD='" WENDRILO_POWER_CUT "' WENDRILO_POWER_CUT_DIR='" +
                                  data_dir(home.path()).string() + "' WENDRILO_POWER_CUT_FILE='" + cut.file +
                                  "' WENDRILO_POWER_CUT_AT=" + std::to_string(cut.at) + " ";
    const auto posted = run_doors(home.path(), posting_run(), power_cut);
    ASSERT_EQ(posted.status, kCutStatus) << "the power stayed on: the cut comes after the run's last write";

    // A second run without the preload reopens the same home and reads back what survived.
    const auto after =
        run_doors(home.path(), {
                                   request("open", "wendrilo_db_open", {{"filename", "shop.sqlite3"}}),
                                   request("check", "wendrilo_db_select", statement("PRAGMA integrity_check")),
                                   request("sales", "wendrilo_db_select",
                                           statement("SELECT i.id, (SELECT count(*) FROM invoice_items t "
                                                     "WHERE t.invoice_id = i.id) AS lines, "
                                                     "length(i.receipt) AS receipt FROM invoices i ORDER "
                                                     "BY i.number")),
                                   request("stock", "wendrilo_db_select",
                                           statement("SELECT s.product, s.qty + coalesce((SELECT sum(qty) FROM "
                                                     "invoice_items t "
                                                     "WHERE t.product = s.product), 0) AS had FROM stock s")),
                               });
    ASSERT_EQ(after.status, 0);
    for (const char* id : {"open", "check", "sales", "stock"}) {
      ASSERT_TRUE(after.answers.contains(id)) << id;
    }
    // A failed open or sales query means the tables were not durable yet, so no commit may have
    // answered.
    if (!after.answers.at("open")["ok"].get<bool>() || !after.answers.at("sales")["ok"].get<bool>()) {
      // Cut before the schema was durable: nothing can have been posted.
      for (int n = 0; n < kSales; ++n) {
        const std::string id = "s" + std::to_string(n);
        EXPECT_FALSE(posted.answers.contains(id + "-commit")) << id << " answered its COMMIT and the tables were lost";
      }
      continue;
    }
    EXPECT_EQ(after.answers.at("check")["value"], ordered_json::parse(R"([{"integrity_check":"ok"}])"));
    std::set<std::string> present;
    // Each kept sale must be whole: all kLines items and a receipt of full length.
    for (const auto& sale : after.answers.at("sales")["value"]) {
      const std::string id = sale["id"];
      present.insert(id);
      EXPECT_EQ(sale["lines"], kLines) << id;
      EXPECT_EQ(sale["receipt"], kReceiptBytes) << id;
    }
    // A total of kStock for each product shows the stock updates and the item rows were kept or
    // lost together.
    for (const auto& stock : after.answers.at("stock")["value"]) EXPECT_EQ(stock["had"], kStock) << stock.dump();
    int answered = 0;
    for (int n = 0; n < kSales; ++n) {
      const std::string id = "s" + std::to_string(n);
      const auto commit = posted.answers.find(id + "-commit");
      // A commit with no answer, or a failed one, may have been cut mid-way, so the sale may be
      // absent.
      if (commit == posted.answers.end() || !commit->second["ok"].get<bool>()) continue;
      ++answered;
      EXPECT_TRUE(present.contains(id)) << id << " answered its COMMIT and was lost";
    }
    std::printf("[ cut at %s #%ld ] %d sales answered, %zu in the file\n", *cut.file ? cut.file : "any file", cut.at,
                answered, present.size());
  }
}

}  // namespace
}  // namespace wendrilo::doors_test

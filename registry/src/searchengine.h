#pragma once
// The search worker (private to the registry): one thread for the registry's life with a database
// connection of its own, running one search at a time. Results travel to the main thread in
// posts that the registry drops when their search is no longer the current one.
#include "vx/ModuleInterface.h"
#include "vx/Search.h"

#include <QElapsedTimer>
#include <QSqlDatabase>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vx::search {
bool isNumberTypeId(int metaTypeId);
}

namespace vx::detail {

// What one search needs, taken in the main thread when it starts.
struct SearchJob {
  int id = 0;
  QString text;  // prepared (accents folded, capitals)
  search::TTextKind kind;
  struct Module {
    TModuleInstance* instance = nullptr;
    bool visible = false;
    QString description;
    const TSearchInstance* search = nullptr;  // unchanged after registration
  };
  std::vector<Module> modules;  // in ID order
  std::vector<TParam> params;
  bool dbConnected = false;
  QString connectionName;  // the registry's connection, cloned for the worker
};

struct SearchPost {
  enum Kind { Begin, Results, End } kind = Results;
  int id = 0;
  std::vector<std::unique_ptr<TSearchResult>> results;
};

class SearchEngine {
 public:
  explicit SearchEngine(TModuleInterface* registry);
  ~SearchEngine();  // stops the running search and waits for the thread
  void Start(SearchJob job);

  // The registry's current search number; a job whose id differs stops at its next check.
  std::atomic<int> currentId{0};

 private:
  struct Column;
  struct Plan;
  void Run();
  void Execute(const SearchJob& job);
  bool Stale(int id) const;
  bool EnsureConnection(const QString& sourceName);
  void CloseConnection();
  void Describe(Plan& plan, const TSearchQuery* query, const std::vector<TParam>& params);
  QString Condition(const Column& c, const SearchJob& job, QVariantList& values) const;
  void RunQuery(const SearchJob& job, TModuleInstance* module, const TSearchQuery* query);
  static bool Matches(const Column& c, const QVariant& v, const SearchJob& job);
  static QString DisplayText(const Column& c, const QVariant& v);
  static bool isFloatColumn(int type);
  static QString OuterOrder(const QString& sql, QString& inner);
  // Whether `text` can be part of the text of a value of this type at all.
  static bool TextCanBeIn(int type, int scale, const QString& text);
  void Add(int id, std::unique_ptr<TSearchResult> result);
  void Flush(int id, bool force);
  void Post(std::shared_ptr<SearchPost> post);

  TModuleInterface* registry_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<SearchJob> pending_;
  bool quit_ = false;

  // Worker-thread state.
  QSqlDatabase db_;
  QString connName_;
  QString sourceName_;
  std::map<const TSearchQuery*, std::unique_ptr<Plan>> plans_;
  std::vector<std::unique_ptr<TSearchResult>> batch_;
  int postedResults_ = 0;
  QElapsedTimer sinceFlush_;
};

}  // namespace vx::detail

#pragma once
// The search worker (private to the registry): two threads for the registry's life, each with a
// database connection of its own, running one search at a time. The modules' statements are shared
// out between them, so one slow statement does not hold back the groups of the others. Results
// travel to the main thread in posts that the registry drops when their search is no longer the
// current one.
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
  // The text without the punctuation of a mask ("529.982.247-25" -> "52998224725") when it is
  // written as a masked number is; empty otherwise. Compared with what masked columns hold.
  QString bare;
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
  ~SearchEngine();  // stops the running search and waits for the threads
  void Start(SearchJob job);

  // The registry's current search number; a job whose id differs stops at its next check.
  std::atomic<int> currentId{0};

 private:
  struct Column;
  struct Plan;
  // One worker thread and what only it touches.
  struct Lane {
    std::thread thread;
    QSqlDatabase db;
    QString connName;
    QString sourceName;
    std::map<const TSearchQuery*, std::unique_ptr<Plan>> plans;
    std::vector<std::unique_ptr<TSearchResult>> batch;
    int postedResults = 0;
    QElapsedTimer sinceFlush;
  };
  // The statements of a running search, taken one at a time by whichever lane is free.
  struct Round {
    std::shared_ptr<const SearchJob> job;
    std::vector<std::pair<TModuleInstance*, const TSearchQuery*>> tasks;
    int serial = 0;
    size_t next = 0;
    int working = 0;  // lanes on a statement of this search
    bool ended = false;
  };
  void Run(Lane& lane, bool first);
  void Begin(Lane& lane, const SearchJob& job);
  void Serve(Lane& lane, const std::shared_ptr<Round>& round);
  bool Stale(int id) const;
  bool EnsureConnection(Lane& lane, const QString& sourceName);
  void CloseConnection(Lane& lane);
  void Describe(Lane& lane, Plan& plan, const TSearchQuery* query, const std::vector<TParam>& params);
  QString Condition(const Column& c, const SearchJob& job, QVariantList& values) const;
  void RunQuery(Lane& lane, const SearchJob& job, TModuleInstance* module, const TSearchQuery* query);
  static bool Matches(const Column& c, const QVariant& v, const SearchJob& job);
  // Whether the column is shown through a mask (an edit mask, or a CPF/CNPJ, telephone or CEP told
  // by its name): what it holds is compared without the mask's punctuation too.
  static bool ShownMasked(const Column& c);
  static QString DisplayText(const Column& c, const QVariant& v);
  static bool isFloatColumn(int type);
  static QString OuterOrder(const QString& sql, QString& inner);
  // Whether `text` can be part of the text of a value of this type at all.
  static bool TextCanBeIn(int type, int scale, const QString& text);
  void Add(Lane& lane, int id, std::unique_ptr<TSearchResult> result);
  void Flush(Lane& lane, int id, bool force);
  void Post(std::shared_ptr<SearchPost> post);

  TModuleInterface* registry_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::optional<SearchJob> pending_;     // taken by the first lane, which starts the search
  std::shared_ptr<Round> round_;  // the search whose statements are being shared out
  int roundSerial_ = 0;
  bool quit_ = false;
  Lane lanes_[2];
};

}  // namespace vx::detail

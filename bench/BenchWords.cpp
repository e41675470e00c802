// The word list at scale: the filter pass, the filter with the palette's update, reading the
// file, the kana index and the memory the list holds, each beside the raw scan of the same buffer.
//
//   bench_words [benchmark flags] NAME=WORDLIST.csv...

#include "BenchData.h"
#include "BenchTiming.h"
#include "RatioReporter.h"
#include "RecordList.h"
#include "RomajiFilter.h"
#include "RomajiKana.h"
#include "WordFilter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <memory>

namespace {

// Medians of several short repetitions: steady on a shared machine, and quick.
constexpr int kRepetitions = 9;
constexpr double kMinSeconds = 0.05;
// Rows of the palette the view would read right after a refill.
constexpr int kVisibleRows = 40;

benchmark::internal::Benchmark* Steady(benchmark::internal::Benchmark* b)
{
    return b->Repetitions(kRepetitions)
        ->MinTime(kMinSeconds)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

const char* ModeName(bool headMatch)
{
    return headMatch ? "head" : "substring";
}

std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd; // small blocks plus those given their own mapping
}

void RegisterSet(const TBenchSet& set)
{
    for (const TBenchQuery& q : BenchQueries()) {
        const std::string tail = set.name + "/" + q.label + "/" + ModeName(q.headMatch);
        Steady(benchmark::RegisterBenchmark(("filter/" + tail).c_str(), [set, q](benchmark::State& state) {
            const TRecordList& list = LoadedList(set);
            std::vector<std::uint32_t> matches;
            TimeBesideRawScan(state, list.Buffer(), q.text.front(), [&] {
                FilterWordsInto(list, q.text, q.headMatch, matches);
                benchmark::DoNotOptimize(matches.data());
            });
            state.counters["matches"] = static_cast<double>(matches.size());
        }))->UseManualTime();
        Steady(benchmark::RegisterBenchmark(("palette/" + tail).c_str(), [set, q](benchmark::State& state) {
            // The palette takes the match list, then the view reads its first screens of cells.
            const TRecordList& list = LoadedList(set);
            TPalette palette;
            TimeBesideRawScan(state, list.Buffer(), q.text.front(), [&] {
                palette.Refill(list, q.text, q.headMatch);
                std::size_t units = static_cast<std::size_t>(palette.RowCount());
                for (int row = 0; row < kVisibleRows && row < palette.RowCount(); ++row) {
                    for (int col = 0; col < TPalette::kColCount; ++col)
                        units += palette.Cell(col, row).size();
                }
                benchmark::DoNotOptimize(units);
            });
        }))->UseManualTime();
    }

    // The filter box with romaji reading on: the text and its kana readings in one pass.
    for (const std::string romaji : { "ka", "kan", "kanj", "toukyou" }) {
        const std::u16string text(romaji.begin(), romaji.end());
        const std::string name = "filter/" + set.name + "/romaji-" + romaji + "/romaji";
        Steady(benchmark::RegisterBenchmark(name.c_str(), [set, text](benchmark::State& state) {
            const TRecordList& list = LoadedList(set);
            std::vector<std::uint32_t> matches;
            TimeBesideRawScan(state, list.Buffer(), text.front(), [&] {
                FilterWordsRomajiInto(list, text, matches);
                benchmark::DoNotOptimize(matches.data());
            });
            state.counters["matches"] = static_cast<double>(matches.size());
        }))->UseManualTime();
    }

    Steady(benchmark::RegisterBenchmark(("load/" + set.name).c_str(), [set](benchmark::State& state) {
        // A new list each time, as at start; releasing it is no part of reading it.
        auto list = std::make_unique<TRecordList>();
        TimeBesideRawScan(state, LoadedList(set).Buffer(), u'a', [&] {
            list = std::make_unique<TRecordList>();
            LoadWordList(set.path, *list);
        });
    }))->UseManualTime();
    Steady(benchmark::RegisterBenchmark(("kana/" + set.name).c_str(), [set](benchmark::State& state) {
        // The list keeps its Readings' first units from the load on; an entry replaced (here by
        // itself, which changes nothing else) makes it gather them again: that pass is timed.
        TRecordList list;
        LoadWordList(set.path, list);
        const int last = list.Count() - 1;
        const TRecListView view = list.Items(last);
        const TRecListItem item { std::u16string(view.Word), std::u16string(view.Extra),
            std::u16string(view.Reading) };
        TimeBesideRawScan(state, list.Buffer(), u'a', [&] {
            list.SetItem(last, item);
            benchmark::DoNotOptimize(KanaButtonsEnabled(list));
        });
    }))->UseManualTime();
    benchmark::RegisterBenchmark(("memory/" + set.name).c_str(),
        [set](benchmark::State& state) {
            double heapPerEntry = 0;
            double textPerEntry = 0;
            double overheadPerEntry = 0;
            double entries = 0;
            for (auto _ : state) {
                const std::size_t before = HeapInUse();
                auto list = std::make_unique<TRecordList>();
                LoadWordList(set.path, *list);
                const std::size_t held = HeapInUse() - before;
                entries = list->Count();
                // The field text itself, without the separators, in UTF-16.
                const double text = static_cast<double>(
                    (list->Buffer().size() - 3 * static_cast<std::size_t>(list->Count())) * 2);
                heapPerEntry = static_cast<double>(held) / entries;
                textPerEntry = text / entries;
                overheadPerEntry = (static_cast<double>(held) - text) / entries;
                benchmark::DoNotOptimize(list->OverheadBytes());
            }
            state.counters["entries"] = entries;
            state.counters["heap_B_per_entry"] = heapPerEntry;
            state.counters["text_B_per_entry"] = textPerEntry;
            state.counters["beyond_text_B_per_entry"] = overheadPerEntry;
        })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

// Reading the filter text as romaji, without a word list: a run of "n" (each one could start
// ん or the な row, the case that once took time growing with the number of paths) and a mixed
// text of every kind of spelling.
void RegisterRomajiReader()
{
    const std::string mixed = "kanjinnyuuryokunoshimbunwitchatte-xtulyokyan'ixyo";
    const std::pair<std::string, std::string> texts[] = {
        { "n8", std::string(8, 'n') },
        { "n32", std::string(32, 'n') },
        { "n64", std::string(64, 'n') },
        { "mixed49", mixed },
    };
    for (const auto& [label, romaji] : texts) {
        const std::u16string text(romaji.begin(), romaji.end());
        Steady(benchmark::RegisterBenchmark(("reader//" + label + "/romaji").c_str(),
                   [text](benchmark::State& state) {
                       std::size_t kana = 0;
                       for (auto _ : state) {
                           const double seconds
                               = ThreadSeconds([&] { kana = RomajiSearchKana(text).size(); });
                           state.SetIterationTime(seconds);
                       }
                       state.counters["kana"] = static_cast<double>(kana);
                   }))
            ->UseManualTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::vector<TBenchSet> sets = TakeBenchSets(argc, argv);
    if (sets.empty())
        return 2;
    RegisterRomajiReader();
    for (const TBenchSet& set : sets)
        RegisterSet(set);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.AllBudgetsMet() ? 0 : 1;
}

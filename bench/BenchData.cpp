/*
 * Turns the arguments left after the benchmark flags into named sets, hands out their word lists
 * from a static cache, and holds the fixed queries.
 */
#include "BenchData.h"

#include <cstdio>
#include <map>
#include <memory>

std::vector<TBenchSet> TakeBenchSets(int& argc, char** argv)
{
    std::vector<TBenchSet> sets;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        // The first '=' splits, so a=b=c is set a with path b=c. A leading "--" is a flag nobody
        // took, refused even when it holds a '='.
        if (eq == std::string::npos || eq == 0 || arg.starts_with("--")) {
            std::fprintf(stderr, "usage: %s [benchmark flags] NAME=WORDLIST.csv...\n", argv[0]);
            return {};
        }
        sets.push_back({ arg.substr(0, eq), arg.substr(eq + 1) });
    }
    argc = kept;
    return sets;
}

const TRecordList& LoadedList(const TBenchSet& set)
{
    static std::map<std::string, std::unique_ptr<TRecordList>> loaded;
    // Keyed by path, not name: two sets naming the same file share one list.
    auto& list = loaded[set.path];
    if (!list) {
        list = std::make_unique<TRecordList>();
        LoadWordList(set.path, *list);
    }
    return *list;
}

const std::vector<TBenchQuery>& BenchQueries()
{
    static const std::vector<TBenchQuery> queries {
        { u"か", false, "ka" },
        { u"かん", false, "kan" },
        { u"人", false, "hito" },
        { u"国際連合", false, "kokusairengo" },
        { u"a", false, "a" },
        { u"か", true, "ka" },
        { u"を", true, "wo" },
    };
    return queries;
}

#pragma once
// The vocabularies the benchmarks run on, named on the command line as NAME=PATH (a word list file
// as make-vocab writes it), each loaded once and kept for the whole run.

#include "RecordList.h"

#include <string>
#include <vector>

struct TBenchSet final {
    std::string name;
    std::string path;
};

// Takes the NAME=PATH arguments out of argv (what Google Benchmark left there). Returns none and
// prints usage when an argument has another form.
std::vector<TBenchSet> TakeBenchSets(int& argc, char** argv);

// The set's word list, read with LoadWordList on first use.
const TRecordList& LoadedList(const TBenchSet& set);

// The queries of the budgets: text, head match, and a plain-ASCII label for names.
struct TBenchQuery final {
    std::u16string text;
    bool headMatch;
    const char* label;
};
const std::vector<TBenchQuery>& BenchQueries();

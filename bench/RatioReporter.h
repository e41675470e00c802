#pragma once
// Console output of the medians, then one table that sets every figure beside the raw scan of the
// same buffer measured in the same run, with the budgets for a vocabulary of up to 1,000,000
// entries.
//
// Figures are named KIND/SET[/QUERY/MODE]: filter, palette, model, keypaint, load, kana, memory. Each timed
// figure carries the counter raw_ms, the raw scan timed in the same iterations (for load and kana, the scan
// for "a", a unit rare in Japanese text: the plain read of the buffer).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

class TRatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;
    bool AllBudgetsMet() const { return m_allMet; }

private:
    struct TFigure final {
        std::vector<std::string> parts; // the name cut at "/"
        double ms = 0;
        benchmark::UserCounters counters;
    };
    void PrintRow(const TFigure& figure);

    std::vector<TFigure> m_figures;
    bool m_allMet = true;
};

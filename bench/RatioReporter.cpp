/*
 * Gathers one time per benchmark while the library runs them, then prints the times as a table
 * against fixed budgets. ReportRuns stores the figures and passes the same runs to the usual
 * console output; Finalize, which the library calls after the last benchmark, has PrintRow judge
 * and print each one. The first part of a benchmark's name picks its budget, so renaming a
 * benchmark can drop its check. m_allMet only ever turns false, and is settled once Finalize is
 * through.
 */
#include "RatioReporter.h"

#include <cstdio>
#include <sstream>

namespace {

// Budgets, in milliseconds and bytes.
constexpr double kFilterMs = 5.0;
constexpr double kFilterPerRaw = 1.5;
constexpr double kPaletteMs = 6.0;
constexpr double kKeyToPaintMs = 16.0;
constexpr double kEnterToMenuMs = 5.0;
constexpr double kMenuPageMs = 2.0;
constexpr double kLoadMs = 100.0;
constexpr double kBytesBeyondText = 45.0;

// An empty part between slashes keeps its place: "reader//n8/romaji" gives "reader", "", "n8",
// "romaji", so the query stays at index 2 for a benchmark without a set.
std::vector<std::string> CutAtSlash(const std::string& name)
{
    std::vector<std::string> parts;
    std::stringstream in(name);
    for (std::string part; std::getline(in, part, '/');)
        parts.push_back(part);
    return parts;
}

} // namespace

void TRatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    std::vector<Run> shown;
    for (const Run& run : runs) {
        // Repeated benchmarks count by their median alone, not by mean or deviation; one run
        // without repetitions has no aggregates and counts itself.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (!median && !single)
            continue;
        shown.push_back(run);
        if (run.error_occurred) {
            m_allMet = false;
            continue;
        }
        // The adjusted time is in the run's own unit, and the multiplier is units per second: 2500
        // us gives 2500 * 1e3 / 1e6 = 2.5 ms.
        const double ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        m_figures.push_back({ CutAtSlash(run.run_name.function_name), ms, run.counters });
    }
    ConsoleReporter::ReportRuns(shown);
}

void TRatioReporter::PrintRow(const TFigure& figure)
{
    const std::string& kind = figure.parts[0];
    const std::string& set = figure.parts.size() > 1 ? figure.parts[1] : std::string();
    const std::string query = figure.parts.size() > 3 ? figure.parts[2] + " " + figure.parts[3] : "";
    const auto rawAt = figure.counters.find("raw_ms");
    const double rawMs = rawAt == figure.counters.end() ? 0 : rawAt->second.value;

    // Stays empty for a kind with no budget, such as "kana" or "reader"; the row then shows no
    // verdict and met stays true.
    char budget[64] = "";
    bool met = true;
    if (kind == "filter") {
        // Both limits must hold. At 2 ms raw the ratio allows 3 ms; at 4 ms raw it would allow 6,
        // but the 5 ms cap decides. Without a raw time the ratio cannot be shown, so the budget
        // counts as missed.
        met = figure.ms <= kFilterMs && rawMs > 0 && figure.ms <= kFilterPerRaw * rawMs;
        std::snprintf(budget, sizeof budget, "<= %.1fx raw, <= %.0f ms", kFilterPerRaw, kFilterMs);
    } else if (kind == "keypaint") {
        met = figure.ms <= kKeyToPaintMs;
        std::snprintf(budget, sizeof budget, "<= %.0f ms", kKeyToPaintMs);
    } else if (kind == "popup") {
        met = figure.ms <= kEnterToMenuMs;
        std::snprintf(budget, sizeof budget, "<= %.0f ms", kEnterToMenuMs);
    } else if (kind == "scroll") {
        met = figure.ms <= kMenuPageMs;
        std::snprintf(budget, sizeof budget, "<= %.0f ms", kMenuPageMs);
    } else if (kind == "palette" || kind == "model") {
        met = figure.ms <= kPaletteMs;
        std::snprintf(budget, sizeof budget, "<= %.0f ms", kPaletteMs);
    } else if (kind == "load") {
        met = figure.ms <= kLoadMs;
        std::snprintf(budget, sizeof budget, "<= %.0f ms", kLoadMs);
    }

    auto& out = GetOutputStream();
    char line[256];
    if (kind == "memory") {
        const auto at = figure.counters.find("beyond_text_B_per_entry");
        const double beyond = at == figure.counters.end() ? 0 : at->second.value;
        met = beyond <= kBytesBeyondText;
        std::snprintf(budget, sizeof budget, "<= %.0f B/entry", kBytesBeyondText);
        std::snprintf(line, sizeof line, "%-8s %-10s %-22s %9.1f B/entry beyond text %3s  %-26s %s\n",
            kind.c_str(), set.c_str(), "", beyond, "", budget, met ? "ok" : "MISSED");
    } else {
        char ratio[32] = "";
        char rawText[32] = "";
        if (rawMs > 0) {
            std::snprintf(rawText, sizeof rawText, "%.3f", rawMs);
            std::snprintf(ratio, sizeof ratio, "%.2f", figure.ms / rawMs);
        }
        std::snprintf(line, sizeof line, "%-8s %-10s %-22s %9.3f ms %10s %7s  %-26s %s\n", kind.c_str(),
            set.c_str(), query.c_str(), figure.ms, rawText, ratio, budget,
            budget[0] == '\0' ? "" : (met ? "ok" : "MISSED"));
    }
    out << line;
    m_allMet = m_allMet && met;
}

void TRatioReporter::Finalize()
{
    auto& out = GetOutputStream();
    out << "\nFigures beside the raw scan of the same buffer (medians, this run)\n";
    char head[256];
    std::snprintf(head, sizeof head, "%-8s %-10s %-22s %12s %10s %7s  %-26s %s\n", "figure", "set", "query",
        "median", "raw ms", "x raw", "budget", "");
    out << head;
    // The rows must come before the closing line, since PrintRow is what lowers m_allMet on a
    // missed budget.
    for (const TFigure& figure : m_figures)
        PrintRow(figure);
    out << (m_allMet ? "All budgets met.\n" : "Some budgets MISSED.\n");
    ConsoleReporter::Finalize();
}

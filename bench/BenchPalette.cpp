// The palette on screen (offscreen platform): the filter with the update of the Qt model and the
// cells a view reads at once, the time from a key event in the filter box of the real main
// window to the palette repainted, and the candidate menu: Enter in the filter box until the menu
// has painted, and a page down in the open menu until it has painted again.
//
//   bench_palette [benchmark flags] NAME=WORDLIST.csv...

#include "BenchData.h"
#include "BenchTiming.h"
#include "CandidateList.h"
#include "CandidateModel.h"
#include "CandidatePopup.h"
#include "PaletteModel.h"
#include "RatioReporter.h"
#include "RomajiFilter.h"
#include "TfrmMain.h"
#include "WordFilter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

constexpr int kRepetitions = 9;
constexpr double kMinSeconds = 0.05;
// Rows of the palette a view shows and reads right after a refill.
constexpr int kVisibleRows = 40;
// A filter that matches nothing, typed between the timed keys so that each one changes the text.
const QString kNoMatch = QStringLiteral("\u0001");

benchmark::internal::Benchmark* Steady(benchmark::internal::Benchmark* b)
{
    return b->Repetitions(kRepetitions)
        ->MinTime(kMinSeconds)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

// Notes every paint of a widget.
class TPaintWatch final : public QObject {
public:
    explicit TPaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// A program directory holding the set's word list, and the main window started in it.
class TWindowInDir final {
public:
    // romaji: the filter box reads romaji ([Filter] Romaji=1).
    explicit TWindowInDir(const TBenchSet& set, bool romaji = false)
    {
        std::string pattern = (fs::temp_directory_path() / "pelmora-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_dir = pattern;
        fs::create_symlink(fs::absolute(set.path), m_dir / "DECO.csv");
        if (romaji)
            std::ofstream(m_dir / "Pelmora.ini") << "[Filter]\nRomaji=1\n";
        window = std::make_unique<TfrmMain>((m_dir / "Pelmora").string());
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            throw std::runtime_error("window not exposed");
        edit = window->findChild<QLineEdit*>(QStringLiteral("edtFilter"));
        palette = window->findChild<QTableView*>(QStringLiteral("sgData"));
        menu = window->findChild<TCandidatePopup*>(QStringLiteral("mnuFilter"));
        if (edit == nullptr || palette == nullptr || menu == nullptr)
            throw std::runtime_error("edtFilter, sgData or mnuFilter missing");
    }
    ~TWindowInDir()
    {
        window.reset();
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    TWindowInDir(const TWindowInDir&) = delete;
    TWindowInDir& operator=(const TWindowInDir&) = delete;

    std::unique_ptr<TfrmMain> window;
    QLineEdit* edit = nullptr;
    QTableView* palette = nullptr;
    TCandidatePopup* menu = nullptr;

private:
    fs::path m_dir;
};

// Types text over the filter box's selection, as a keyboard or an input method delivers it,
// and waits until the palette has painted.
void TypeAndWaitForPaint(QLineEdit* edit, TPaintWatch& watch, const QString& text)
{
    watch.painted = false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &release);
    for (int round = 0; !watch.painted && round < 1000; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Sends a key press and its release to a widget and waits until watch's widget has painted.
void KeyAndWaitForPaint(QWidget* widget, TPaintWatch& watch, Qt::Key key)
{
    watch.painted = false;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    for (int round = 0; !watch.painted && round < 1000; ++round)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The candidate menu for the query typed into the filter box: from Enter until the menu has
// painted, and a page down in it until it has painted again.
void RegisterMenu(const TBenchSet& set, const TBenchQuery& q, const std::string& tail)
{
    const auto candidates = [set, q] {
        TPalette palette;
        palette.Refill(LoadedList(set), q.text, q.headMatch);
        return static_cast<int>(TCandidateList(palette).Count());
    };
    Steady(benchmark::RegisterBenchmark(
        ("popup/" + tail).c_str(), [set, q, candidates](benchmark::State& state) {
            TWindowInDir w(set);
            TPaintWatch watch(w.menu);
            w.edit->setText(QString::fromStdU16String(q.text));
            TimeBesideRawScan(
                state, LoadedList(set).Buffer(), q.text.front(),
                [&] {
                    w.menu->close();
                    QCoreApplication::processEvents(QEventLoop::AllEvents);
                },
                [&] { KeyAndWaitForPaint(w.edit, watch, Qt::Key_Return); });
            if (!watch.painted || !w.menu->isVisible())
                state.SkipWithError("the menu was not shown");
            else if (w.menu->Model()->rowCount() != candidates())
                state.SkipWithError("the menu does not offer every candidate");
            w.menu->close();
        }));
    Steady(benchmark::RegisterBenchmark(("scroll/" + tail).c_str(), [set, q](benchmark::State& state) {
        TWindowInDir w(set);
        TPaintWatch watch(w.menu);
        w.edit->setText(QString::fromStdU16String(q.text));
        KeyAndWaitForPaint(w.edit, watch, Qt::Key_Return);
        bool scrolled = true;
        TimeBesideRawScan(
            state, LoadedList(set).Buffer(), q.text.front(),
            [&] {
                // Back to the top before the end comes near, so that every page down scrolls.
                if (w.menu->TopRow() + 2 * w.menu->PageRowCount() >= w.menu->Model()->rowCount())
                    KeyAndWaitForPaint(w.menu, watch, Qt::Key_Home);
            },
            [&] {
                const int top = w.menu->TopRow();
                KeyAndWaitForPaint(w.menu, watch, Qt::Key_PageDown);
                scrolled = scrolled && w.menu->TopRow() == top + w.menu->PageRowCount();
            });
        if (!w.menu->isVisible() || !watch.painted || !scrolled)
            state.SkipWithError("the menu did not scroll by a page");
        w.menu->close();
    }));
}

// The key event to the repainted palette with the filter box reading romaji: typed romaji, and a
// held-down n key (32 letters of "n", each one more letter whose readings must all be merged).
void RegisterRomajiKeyPaint(const TBenchSet& set)
{
    const std::pair<std::string, std::u16string> queries[] = {
        { "ka", u"ka" },
        { "kan", u"kan" },
        { "toukyou", u"toukyou" },
        { "n32", std::u16string(32, u'n') },
    };
    for (const auto& [label, text] : queries) {
        const std::string name = "keypaint/" + set.name + "/romaji-" + label + "/romaji";
        Steady(benchmark::RegisterBenchmark(name.c_str(), [set, text](benchmark::State& state) {
            TWindowInDir w(set, true);
            TPaintWatch watch(w.palette->viewport());
            const QString typed = QString::fromStdU16String(text);
            TimeBesideRawScan(
                state, LoadedList(set).Buffer(), text.front(),
                [&] {
                    w.edit->selectAll();
                    TypeAndWaitForPaint(w.edit, watch, kNoMatch);
                    w.edit->selectAll();
                },
                [&] { TypeAndWaitForPaint(w.edit, watch, typed); });
            std::vector<std::uint32_t> matches;
            FilterBoxWordsInto(LoadedList(set), text, true, matches);
            const auto expected = 1 + matches.size() / TPalette::kColCount;
            if (!watch.painted)
                state.SkipWithError("the palette was not repainted");
            else if (w.edit->text() != typed
                || static_cast<std::size_t>(w.palette->model()->rowCount()) != expected)
                state.SkipWithError("the key did not refill the palette with the romaji matches");
        }));
    }
}

void RegisterSet(const TBenchSet& set)
{
    RegisterRomajiKeyPaint(set);
    for (const TBenchQuery& q : BenchQueries()) {
        const std::string tail = set.name + "/" + q.label + "/" + (q.headMatch ? "head" : "substring");
        Steady(benchmark::RegisterBenchmark(("model/" + tail).c_str(), [set, q](benchmark::State& state) {
            const TRecordList& list = LoadedList(set);
            TPalette palette;
            TPaletteModel model(palette);
            TimeBesideRawScan(state, list.Buffer(), q.text.front(), [&] {
                model.Refill([&] { palette.Refill(list, q.text, q.headMatch); });
                for (int row = 0; row < kVisibleRows && row < model.rowCount(); ++row) {
                    for (int col = 0; col < model.columnCount(); ++col)
                        benchmark::DoNotOptimize(model.data(model.index(row, col)));
                }
            });
        }));
        if (q.headMatch)
            continue; // the filter box filters by substring
        if (q.text == u"か")
            RegisterMenu(set, q, tail);
        Steady(benchmark::RegisterBenchmark(("keypaint/" + tail).c_str(), [set, q](benchmark::State& state) {
            TWindowInDir w(set);
            TPaintWatch watch(w.palette->viewport());
            const QString text = QString::fromStdU16String(q.text);
            TimeBesideRawScan(
                state, LoadedList(set).Buffer(), q.text.front(),
                [&] {
                    w.edit->selectAll();
                    TypeAndWaitForPaint(w.edit, watch, kNoMatch);
                    w.edit->selectAll();
                },
                [&] { TypeAndWaitForPaint(w.edit, watch, text); });
            // The figure counts only if the key did what a user's key does.
            const auto expected
                = 1 + FilterWords(LoadedList(set), q.text, false).size() / TPalette::kColCount;
            if (!watch.painted)
                state.SkipWithError("the palette was not repainted");
            else if (w.edit->text() != text
                || static_cast<std::size_t>(w.palette->model()->rowCount()) != expected)
                state.SkipWithError("the key did not refill the palette");
        }));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    const std::vector<TBenchSet> sets = TakeBenchSets(argc, argv);
    if (sets.empty())
        return 2;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    for (const TBenchSet& set : sets)
        RegisterSet(set);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.AllBudgetsMet() ? 0 : 1;
}

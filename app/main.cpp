// The entry routine: the single-instance guard and the lock on the program folder first, then
// the framework, the main window and the event loop; both are released as soon as the loop has
// ended.

#include "DisplayPlatform.h"
#include "FolderLock.h"
#include "ProgramFolder.h"
#include "QtJapaneseTexts.h"
#include "SignalBridge.h"
#include "SingleInstanceGuard.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QIcon>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The running executable's real path. Taken before the framework exists, so the fallback is the
// name the program was started by.
std::string ExecutablePath(const char* startedAs)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return path.string();
    return std::filesystem::absolute(startedAs ? startedAs : "", error).string();
}

// The folders of the prefix this program was built for.
const TInstallLayout kInstallLayout { PELMORA_INSTALL_BINDIR, PELMORA_INSTALL_DATADIR "/pelmora/DECO.csv" };

} // namespace

int main(int argc, char* argv[])
{
    // A start refused by the guard ends here: no framework, no window, no file.
    TSingleInstanceGuard guard("Pelmora.exe", GuardBaseDirectory(std::getenv("XDG_RUNTIME_DIR")));
    if (guard.State() == TSingleInstanceGuard::TState::AlreadyRunning)
        return 0;

    // The program directory: beside the executable, or the user's data folder for an installed
    // copy.
    const std::string programPath = ProgramPath(ExecutablePath(argc > 0 ? argv[0] : nullptr), kInstallLayout,
        UserDataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
    // The per-user guard lets another user's copy through; one process per folder of files is
    // what keeps two windows off one memo. Refused the same way, silently.
    TFolderLock folderLock(TfrmMain::ProgramDirectory(programPath));
    if (folderLock.State() == TFolderLock::TState::Busy)
        return 0;

    // The program reads no command line: the framework sees the program name only.
    int frameworkArgc = argc > 0 ? 1 : 0;
    char* frameworkArgv[] = { argc > 0 ? argv[0] : nullptr, nullptr };
    ChooseDisplayPlatform();
    QApplication app(frameworkArgc, frameworkArgv);
    InstallQtJapaneseTexts(app);
    // The desktop entry and the icon carry this id: the task bar finds both through it.
    QGuiApplication::setDesktopFileName(QStringLiteral(PELMORA_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/" PELMORA_APP_ID ".svg")));

    // The constructor runs the creation handler; the window is shown only after it has finished.
    TfrmMain window(programPath);
    // A termination signal (logout without a session manager, a service stop, Ctrl+C) saves
    // what a close would, without any box, and ends normally. Set up once the window exists:
    // until then there is nothing to save and the default action may end the start.
    TSignalBridge signalBridge([&window] {
        window.SaveWithoutBox();
        QCoreApplication::exit(0);
    });
    window.show();
    app.exec();

    // Released before the window is destroyed: the ending process writes no more files, so a new
    // instance may start at once.
    folderLock.Release();
    guard.Release();
    return 0;
}

// The entry routine: the single-instance guard first, then the framework, the main window and
// the event loop; the guard is released as soon as the loop has ended.

#include "DisplayPlatform.h"
#include "ProgramFolder.h"
#include "QtJapaneseTexts.h"
#include "SingleInstanceGuard.h"
#include "TfrmMain.h"

#include <QApplication>
#include <QIcon>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The running executable's real path.
std::string ExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        return path.string();
    return QCoreApplication::applicationFilePath().toStdString();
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

    // The program reads no command line: the framework sees the program name only.
    int frameworkArgc = argc > 0 ? 1 : 0;
    char* frameworkArgv[] = { argc > 0 ? argv[0] : nullptr, nullptr };
    ChooseDisplayPlatform();
    QApplication app(frameworkArgc, frameworkArgv);
    InstallQtJapaneseTexts(app);
    // The desktop entry and the icon carry this id: the task bar finds both through it.
    QGuiApplication::setDesktopFileName(QStringLiteral(PELMORA_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/" PELMORA_APP_ID ".svg")));

    // The program directory: beside the executable, or the user's data folder for an installed
    // copy.
    const std::string programPath = ProgramPath(
        ExecutablePath(), kInstallLayout, UserDataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
    // The constructor runs the creation handler; the window is shown only after it has finished.
    TfrmMain window(programPath);
    window.show();
    app.exec();

    // Released before the window is destroyed: the ending process writes no more files, so a new
    // instance may start at once.
    guard.Release();
    return 0;
}

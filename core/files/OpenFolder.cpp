#include "OpenFolder.h"

TOpenFolder::TOpenFolder(const std::string& path)
    : m_path(path)
    , m_fd(OpenFolderHandle(path))
{
}

namespace {

// The folder files are named relative to: the open folder where the system allows it, otherwise
// none (names are then full paths).
int ReferenceOf(const TFileHandle& folder)
{
    return folder.IsOpen() ? FolderReference(folder.Get()) : kWorkingFolder;
}

} // namespace

std::string TOpenFolder::Path() const
{
    if (!m_fd.IsOpen())
        return m_path;
    return PresentFolderPath(m_fd.Get()).value_or(m_path);
}

TFilePath TOpenFolder::File(const std::string& name) const
{
    const int folder = ReferenceOf(m_fd);
    if (folder == kWorkingFolder)
        return TFilePath(m_path + name);
    return TFilePath(folder, name, Path() + name);
}

TFilePath TOpenFolder::Itself() const
{
    const int folder = ReferenceOf(m_fd);
    if (folder == kWorkingFolder)
        return TFilePath(m_path);
    return TFilePath(folder, ".", Path());
}

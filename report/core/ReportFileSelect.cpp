/*
 * Keeps the state of one opening of the trace-file dialog without widgets. That state is the
 * listed folder's files, the choice built in this opening, the choice OK would return, the shown
 * count text and the enabled state of the select and clear buttons. The constructor lists the
 * folder at once, and chooseFolder relists it, restarting the choice when the folder differs.
 * addSelected replaces the choice with a batch of rows, addOne appends one row up to a limit, and
 * clearOne and clearAll remove entries. Each of these updates the count text and the button flags.
 */
#include "ReportFileSelect.h"

#include "ConfigStore.h"
#include "TraceFolder.h"

#include <algorithm>
#include <cctype>

namespace reportfiles {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

FileSelectDialog::FileSelectDialog(std::string folder, std::vector<std::string> chosenFiles)
    : m_browseFolder(std::move(folder)), m_chosen(std::move(chosenFiles))
{
    listFolder();
}

void FileSelectDialog::listFolder()
{
    // An empty folder string lists nothing instead of calling listSorFiles, so initialFolderRow
    // then reports -1.
    m_folderFiles = m_browseFolder.empty() ? std::vector<std::string>{} : listSorFiles(m_browseFolder);
}

std::string FileSelectDialog::folderCountText() const
{
    return formatInt(static_cast<int>(m_folderFiles.size()));
}

void FileSelectDialog::setCount(std::size_t n)
{
    m_choiceCountText = formatInt(static_cast<int>(n));
}

void FileSelectDialog::restartChoice()
{
    // The earlier choice is dropped too, so OK after a folder change never returns names from the
    // previous folder; the count text goes back to empty, as at opening.
    m_dialogChoice.clear();
    m_chosen.clear();
    m_choiceCountText.clear();
    m_selectEnabled = true;
    m_clearEnabled = false;
}

void FileSelectDialog::chooseFolder(const std::string& folder)
{
    if (folder.empty())
        return;
    // Choosing the folder already listed only relists it and keeps the choice.
    if (folder != m_browseFolder)
        restartChoice();
    m_browseFolder = folder;
    listFolder();
}

void FileSelectDialog::addSelected(std::vector<int> selectedRows)
{
    // Sorting and removing duplicates puts the batch in row order and counts a row selected twice
    // once, e.g. {3, 1, 3} becomes {1, 3}.
    std::sort(selectedRows.begin(), selectedRows.end());
    selectedRows.erase(std::unique(selectedRows.begin(), selectedRows.end()), selectedRows.end());
    m_dialogChoice.clear();
    for (int row : selectedRows) {
        if (row < 0 || row >= static_cast<int>(m_folderFiles.size()))
            continue;
        const std::string& name = m_folderFiles[static_cast<std::size_t>(row)];
        if (!name.empty())
            m_dialogChoice.push_back(name);
    }
    // The batch replaces any earlier choice, and afterwards the selection buttons stay off until a
    // clear turns them back on.
    m_chosen = m_dialogChoice;
    setCount(selectedRows.size());
    m_clearEnabled = true;
    m_selectEnabled = false;
}

void FileSelectDialog::addOne(int selectedRow, int limit)
{
    const std::size_t chosenRows = m_dialogChoice.size();
    // A limit of zero or less, or a full choice, disables both selection buttons and adds nothing;
    // e.g. with limit 8 and eight chosen, a ninth click only disables them.
    if (limit <= 0 || chosenRows >= static_cast<std::size_t>(limit)) {
        m_selectEnabled = false;
        return;
    }
    // The first file of this opening starts a new choice.
    if (chosenRows == 0)
        m_chosen.clear();
    if (selectedRow < 0 || selectedRow >= static_cast<int>(m_folderFiles.size()))
        return;
    const std::string& name = m_folderFiles[static_cast<std::size_t>(selectedRow)];
    // The duplicate test runs against m_chosen, ignoring case, so a name differing only in letter
    // case is refused as well.
    if (name.empty()
        || std::any_of(m_chosen.begin(), m_chosen.end(), [&](const std::string& c) { return equalsIgnoringCase(c, name); }))
        return;
    m_chosen.push_back(name);
    m_dialogChoice.push_back(name);
    setCount(m_dialogChoice.size());
    m_clearEnabled = true;
}

void FileSelectDialog::clearOne(int row)
{
    if (row < 0 || row >= static_cast<int>(m_dialogChoice.size()))
        return;
    m_dialogChoice.erase(m_dialogChoice.begin() + row);
    if (row < static_cast<int>(m_chosen.size()))
        m_chosen.erase(m_chosen.begin() + row);
    setCount(m_dialogChoice.size());
    // Only when the last entry goes do the selection buttons come back and the clear buttons go
    // off.
    if (m_dialogChoice.empty()) {
        m_clearEnabled = false;
        m_selectEnabled = true;
    }
}

void FileSelectDialog::clearAll()
{
    m_dialogChoice.clear();
    m_chosen.clear();
    // Unlike restartChoice, the count text becomes "0" here rather than empty.
    setCount(0);
    m_clearEnabled = false;
    m_selectEnabled = true;
}

} // namespace reportfiles

#pragma once

// The choice of a report's trace files without widgets: one opening of the file-selection dialog
// over the report's current choice. The dialog lists the SOR files of a folder (left), builds a
// new ordered choice from them (right) in a batch or one by one up to the fibre count, clears one
// or all of it, and on OK hands back the folder and the chosen file names; Cancel leaves the
// report's folder and choice as they were.

#include <string>
#include <vector>

namespace reportfiles {

class FileSelectDialog {
public:
    // Opens over the report's folder and its chosen files; the folder is listed at once.
    FileSelectDialog(std::string folder, std::vector<std::string> chosenFiles);

    // The folder whose files are listed.
    const std::string& browseFolder() const { return m_browseFolder; }
    // The left list: the folder's SOR files in natural order (empty for a missing folder).
    const std::vector<std::string>& folderFiles() const { return m_folderFiles; }
    // "%d" of the left list's rows.
    std::string folderCountText() const;
    // The row selected when the folder was listed: 0, or -1 for an empty list.
    int initialFolderRow() const { return m_folderFiles.empty() ? -1 : 0; }

    // The right list: the files chosen in this opening of the dialog, numbered from 1.
    const std::vector<std::string>& dialogChoice() const { return m_dialogChoice; }
    // Its count as shown: empty until the first batch, one-by-one or clear.
    const std::string& choiceCountText() const { return m_choiceCountText; }
    // The chosen files OK would hand back: the earlier choice until the first batch,
    // one-by-one choice or clear all of this opening, then the dialog's own choice.
    const std::vector<std::string>& chosenFiles() const { return m_chosen; }

    bool batchEnabled() const { return m_selectEnabled; }
    bool oneByOneEnabled() const { return m_selectEnabled; }
    bool clearAllEnabled() const { return m_clearEnabled; }
    bool clearOneEnabled() const { return m_clearEnabled; }

    // The folder browser returned a folder: it is listed. Another folder than the one listed
    // starts a new choice (a report has one folder, so names chosen elsewhere cannot stay).
    void chooseFolder(const std::string& folder);
    // Batch: the selected rows of the left list, in row order, replace the choice.
    void addSelected(std::vector<int> selectedRows);
    // One by one: the left list's first selected row (-1 for none) is appended unless the
    // choice holds it already (ignoring case) or `limit` files are chosen; at the limit the two
    // selection buttons are disabled and nothing is added.
    void addOne(int selectedRow, int limit);
    // Clear: removes row r of the right list (-1 for none) and renumbers the rest.
    void clearOne(int row);
    // Clear all: the choice is emptied.
    void clearAll();

private:
    void listFolder();
    void setCount(std::size_t n);
    void restartChoice();

    std::string m_browseFolder;
    std::vector<std::string> m_folderFiles;
    std::vector<std::string> m_dialogChoice;
    std::vector<std::string> m_chosen;
    std::string m_choiceCountText;
    bool m_selectEnabled = true;
    bool m_clearEnabled = false;
};

} // namespace reportfiles

#pragma once
// The linked browsing controls: a drive box, a folder list and a file list.
//
// Drives are the mounted volumes; a path's drive is the root of the mount that holds it (the
// longest mount root containing the path). The folder list and the file list make the folder
// they move to the process's current directory. Both lists read the disk lazily: setting a
// folder takes effect at once (the current directory, the linked controls), but its contents
// are listed only when the list is first shown or its items are asked for, so a window that
// is created and never shown never reads a folder.

#include "desktop/Drives.h"
#include "toolkit/FolderNames.h"
#include "toolkit/ListBox.h"

#include <QComboBox>
#include <QListWidget>
#include <functional>
#include <map>
#include <string>
#include <vector>

class TDirectoryListBox;
class TFileListBox;

class TDriveComboBox : public TControl<QComboBox> {
public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    const std::string& Drive() const { return drive_; }
    // Shows `drive` and, when the linked folder list is on another drive, moves it to that
    // drive's current folder. The user choosing a drive does the same.
    void SetDrive(const std::string& drive);
    void SetDirList(TDirectoryListBox* dirList) { dirList_ = dirList; }

    // Shows `drive` without touching the folder list (the folder list's own drive change).
    void ShowDrive(const std::string& drive);

protected:
    void showEvent(QShowEvent* e) override;
    void showPopup() override;

private:
    void FillItems();
    void SelectShownDrive();

    std::string drive_;
    TDirectoryListBox* dirList_ = nullptr;
    bool filled_ = false;
};

class TDirectoryListBox : public TControl<QListWidget> {
public:
    // Starts on the process's current directory (the root when it cannot be read), without
    // changing it.
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    const std::string& Directory() const { return directory_; }
    // Moves to `path` (relative paths against the current directory): makes it the process's
    // current directory, points the linked file list at it and moves the linked drive box to
    // its drive. Throws EInOutError when the folder cannot be entered; nothing changes then.
    // The folder already shown and an empty path change nothing.
    void SetDirectory(const std::string& path);
    std::string Drive() const { return driveOf_(directory_); }
    // Moves to the folder last shown on `drive`, or to its root.
    void SetDrive(const std::string& drive);
    // How a folder's drive is found (tessaly::DriveOf unless a test gives its own drives).
    void SetDriveLookup(std::function<std::string(const std::string&)> driveOf) {
        driveOf_ = std::move(driveOf);
    }

    void SetFileList(TFileListBox* fileList) { fileList_ = fileList; }
    void SetDriveCombo(TDriveComboBox* driveCombo) { driveCombo_ = driveCombo; }

    void SetItemHeight(int height);

    // The entries as listed: the root, the folders down to the current one, the current one
    // and its subfolders in alphabetical order.
    std::vector<std::string> EntryPaths();

    TNotifyEvent OnChange;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void EnsureEntries();
    void ListEntries();
    void OpenEntry(int row);

    std::string directory_;
    std::vector<std::string> entryPaths_;
    std::map<std::string, std::string> driveFolders_;
    std::function<std::string(const std::string&)> driveOf_ = tessaly::DriveOf;
    TFileListBox* fileList_ = nullptr;
    TDriveComboBox* driveCombo_ = nullptr;
    int itemHeight_ = 16;
    bool listed_ = false;
};

class TFileListBox : public TListBox {
public:
    // Starts on the process's current directory (the root when it cannot be read), without
    // changing it.
    explicit TFileListBox(QWidget* parent = nullptr);

    const std::string& Directory() const { return directory_; }
    // Shows the files of `path` and makes it the process's current directory. Throws
    // EInOutError when the folder cannot be entered.
    void SetDirectory(const std::string& path);

    // The full path of the entry at `index`: the list's folder, a separator unless the folder
    // ends in one, and the entry's name. Empty for an index out of range.
    std::string FullPath(int index) const;

    // Masks separated by ";", such as "*.jpg;*.bmp", matched without regard to letter case.
    const std::string& Mask() const { return mask_; }
    void SetMask(const std::string& mask);

    // Reads the folder again.
    void Update();

protected:
    void EnsureItems() const override;
    void showEvent(QShowEvent* e) override;

private:
    // Lists the folder's files that match the mask: the items the accessors read.
    void ListFiles() const;

    std::string directory_;
    std::string mask_ = "*.*";
    // Whether the items show the folder; the list fills itself on first use, from the const
    // accessors too.
    mutable bool listed_ = false;
};

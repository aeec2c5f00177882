// The lists the reference dialogs share: the drive drop-down list and the
// directory and file lists of the current directory. Each item keeps its
// ANSI text (Qt::UserRole), which navigation uses.
#pragma once
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <functional>
#include <string>

// Every drive, then the current one selected (entry 0 when it is missing).
void FillDriveList(QComboBox* drives);
void SelectCurrentDrive(QComboBox* drives);
void FillDirectoryList(QListWidget* list);
void FillFileList(QListWidget* list, const char* mask);
// The one selected item of a list, or null while nothing is selected (a list
// that has the focus marks its current item without selecting it).
QListWidgetItem* SelectedItem(const QListWidget* list);
// The ANSI text of an item.
std::string ItemAnsi(const QListWidgetItem* item);
std::string ItemAnsi(const QComboBox* box, int index);
// The navigation both reference dialogs share: the drive list is filled and
// refill() shows the current directory; choosing a drive, or selecting a
// directory (a click, an arrow key; the focus alone selects nothing), makes
// it current and refills. The directory list is refilled once its own
// signal has returned.
void ConnectRefNavigation(QDialog* dialog, QComboBox* drives, QListWidget* directories,
                          const std::function<void()>& refill);
// Shows the answer-length or empty-name refusal; false when there was one.
bool AcceptAnswer(QWidget* owner, int refAnswer);

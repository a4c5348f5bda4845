#pragma once

#include <string>
#include <string_view>

namespace vm {

// Turns a file-type filter of the form "Description|patterns|...||" (text
// 200: "Backup-Jobs (*.vmj)|*.vmj|All Files (*.*)|*.*||") into the form of
// the toolkit's file dialogs: "Backup-Jobs (*.vmj);;All Files (*)". Each
// description shows the patterns that apply (a language pack's description
// without them still works); patterns separated by ";" are separated by
// spaces, and "*.*" means every file, with or without an extension.
std::string FileDialogFilter(std::string_view pipeSeparated);

}  // namespace vm

/*
 * Test double for UiHost. Each call appends a Prompt to `prompts` and then takes the next answer
 * from the queue for its kind, falling back to a fixed answer when that queue is empty. The prompt
 * is recorded even when no answer is queued, so a test can assert what was asked. File dialogs may
 * use several queued answers in one call: wildcard names are recorded as filters until a real
 * name, a cancel, or the end of the queue. Clipboard and program calls record only, answering from
 * a field or not at all.
 */
#include "platform/ScriptedUiHost.h"

#include <filesystem>
#include <system_error>

#include "platform/Canvas.h"
#include "platform/FileDialogText.h"

namespace quelvar::platform {

namespace {

// An empty queue is left untouched and the fallback is returned, converted to T.
template <typename T, typename D>
T Pop(std::deque<T>& queue, D fallback) {
  if (queue.empty()) return fallback;
  T value = std::move(queue.front());
  queue.pop_front();
  return value;
}

ScriptedUiHost::Prompt MakePrompt(ScriptedUiHost::Kind kind, std::string text, std::string caption) {
  ScriptedUiHost::Prompt p;
  p.kind = kind;
  p.text = std::move(text);
  p.caption = std::move(caption);
  return p;
}

// The error_code overload makes a missing or inaccessible path give false instead of throwing.
bool FileExists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

// Any button set other than the three listed is answered with Cancel.
MsgResult CautiousAnswer(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::Ok:
      return MsgResult::Ok;
    case MsgButtons::YesNo:
      return MsgResult::No;
    case MsgButtons::AbortRetryIgnore:
      return MsgResult::Abort;
    default:
      return MsgResult::Cancel;
  }
}

}  // namespace

std::vector<ScriptedUiHost::Prompt> ScriptedUiHost::PromptsOf(Kind kind) const {
  std::vector<Prompt> out;
  for (const Prompt& p : prompts) {
    if (p.kind == kind) out.push_back(p);
  }
  return out;
}

MsgResult ScriptedUiHost::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons,
                                     MsgIcon icon) {
  Prompt p = MakePrompt(Kind::Message, text, caption);
  p.buttons = buttons;
  p.icon = icon;
  prompts.push_back(std::move(p));
  return Pop(messageAnswers, CautiousAnswer(buttons));
}

int ScriptedUiHost::ShowModal(ModalDialog& dialog) {
  prompts.push_back(MakePrompt(Kind::Modal, dialog.DialogName(), {}));
  // An empty queue gives an empty ModalScript, which tests false and so returns kModalCancel; an
  // empty script pushed on purpose does the same.
  ModalScript script = Pop(modalAnswers, ModalScript{});
  return script ? script(dialog) : kModalCancel;
}

std::optional<std::string> ScriptedUiHost::FileAnswer(Kind kind, const FileDialogRequest& request) {
  Prompt p = MakePrompt(kind, request.fileName, request.title);
  p.file = request;
  // As the program's real dialogs do, a name with a wildcard lists the folder
  // by it and the dialog stays open: the next answer is the user's next try.
  std::optional<std::string> answer = Pop(fileAnswers, std::optional<std::string>{});
  // Example: queue {"*.txt", "a.txt"}. If TypedNameIsFilter takes "*.txt" as a filter, it goes
  // into filtersTyped and "a.txt" is returned. A queued nullopt ends the loop as a cancel, and so
  // does running out of answers.
  while (answer && TypedNameIsFilter(*answer, kind == Kind::SaveFile, FileExists(*answer))) {
    p.filtersTyped.push_back(*answer);
    answer = Pop(fileAnswers, std::optional<std::string>{});
  }
  // Recorded after the loop, so filtersTyped is complete when the prompt is stored.
  prompts.push_back(std::move(p));
  return answer;
}

std::optional<std::string> ScriptedUiHost::OpenFileName(const FileDialogRequest& request) {
  return FileAnswer(Kind::OpenFile, request);
}

std::optional<std::string> ScriptedUiHost::SaveFileName(const FileDialogRequest& request) {
  return FileAnswer(Kind::SaveFile, request);
}

std::optional<std::string> ScriptedUiHost::InputBox(const std::string& caption, const std::string& prompt,
                                                    const std::string& initial) {
  Prompt p = MakePrompt(Kind::Input, prompt, caption);
  p.arguments = {initial};
  prompts.push_back(std::move(p));
  return Pop(inputAnswers, std::optional<std::string>{});
}

std::optional<uint32_t> ScriptedUiHost::ChooseColor(uint32_t initial) {
  // The initial colour is recorded as decimal text.
  prompts.push_back(MakePrompt(Kind::Color, std::to_string(initial), {}));
  return Pop(colorAnswers, std::optional<uint32_t>{});
}

std::optional<FontChoice> ScriptedUiHost::ChooseFont(const FontChoice& initial) {
  prompts.push_back(MakePrompt(Kind::Font, initial.name, {}));
  return Pop(fontAnswers, std::optional<FontChoice>{});
}

bool ScriptedUiHost::PrinterSetup() {
  prompts.push_back(MakePrompt(Kind::PrinterSetup, {}, {}));
  // An empty queue answers false.
  return Pop(printerAnswers, false);
}

void ScriptedUiHost::SetClipboardText(const std::string& text) {
  prompts.push_back(MakePrompt(Kind::Clipboard, text, {}));
  // Keeps only the latest text; SetClipboardPicture leaves clipboardText unchanged.
  clipboardText = text;
}

void ScriptedUiHost::SetClipboardPicture(const Picture& picture) {
  Prompt p = MakePrompt(Kind::Clipboard, {}, {});
  p.pictureWidth = picture.Width();
  p.pictureHeight = picture.Height();
  prompts.push_back(std::move(p));
}

bool ScriptedUiHost::StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait) {
  // The caption "wait" marks a start that waits.
  Prompt p = MakePrompt(Kind::Program, program, wait ? "wait" : "");
  p.arguments = arguments;
  prompts.push_back(std::move(p));
  // Nothing is run; the result comes from the field alone.
  return startProgramSucceeds;
}

}  // namespace quelvar::platform

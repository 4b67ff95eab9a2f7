// Stand-ins for the boxes and the browser that record what the window asked of them.
#pragma once

#include <QString>
#include <QUrl>
#include <vector>

#include "qt/Main.h"

namespace morvane::testing {

struct Box {
  enum Kind { Message, Error } kind;
  QString text;
  bool operator==(const Box&) const = default;
};

class RecordingDialogs final : public Dialogs {
 public:
  void ShowMessage(const QString& text) override { boxes.push_back({Box::Message, text}); }
  void ShowError(const QString& text) override { boxes.push_back({Box::Error, text}); }
  std::vector<Box> boxes;
};

class RecordingOpener final : public UrlOpener {
 public:
  void OpenUrl(const QUrl& url) override { opened.push_back(url); }
  std::vector<QUrl> opened;
};

}  // namespace morvane::testing

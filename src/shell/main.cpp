// Pelorix: starts the instrument window and hands over to Qt's event loop.
#include <QApplication>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "display/form1.h"
#include "display/instrument_face.h"
#include "network/address.h"

namespace {

struct Choice {
  QString source = QStringLiteral("1");
  QString error;
};

// --source ADDRESS|COMn (or --source=...): what this run opens instead of COM1. COMn may be
// written as n alone.
Choice source_option(const QStringList& arguments) {
  Choice choice;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    QString value;
    if (arguments[i] == QLatin1String("--source")) {
      if (i + 1 >= arguments.size()) return {{}, QStringLiteral("--source wants ADDRESS or COMn")};
      value = arguments[++i];
    } else if (arguments[i].startsWith(QLatin1String("--source="))) {
      value = arguments[i].mid(9);
    } else {
      continue;
    }
    static const QRegularExpression port(QStringLiteral("^(?:COM)?([1-9][0-9]{0,4})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = port.match(value.trimmed());
    if (pelorix::parse_source_address(value)) {
      choice.source = value.trimmed();
    } else if (match.hasMatch()) {
      choice.source = match.captured(1);
    } else {
      return {{},
              QStringLiteral("--source wants COMn or one of ") + pelorix::address_forms() +
                  QStringLiteral(", not '") + value + '\''};
    }
  }
  return choice;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Pelorix"));
  QApplication::setDesktopFileName(QStringLiteral("pelorix"));
  QApplication::setWindowIcon(pelorix::app_icon());
  const Choice choice = source_option(QApplication::arguments());
  if (!choice.error.isEmpty()) {
    std::fprintf(stderr, "pelorix: %s\n", qPrintable(choice.error));
    return 2;
  }
  pelorix::Form1 form;
  form.start(choice.source);
  return QApplication::exec();
}

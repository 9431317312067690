// The Signal K access token, kept by the user in a file of the Pelorix config folder.
#pragma once

#include <QByteArray>
#include <QString>

namespace pelorix {

// $XDG_CONFIG_HOME/pelorix/signalk-token for the default config folder.
QString token_file_in(const QString& config_folder);

struct Token {
  QByteArray value;  // empty: no token is sent
  QString problem;   // why a token file that exists was not used; never the token itself
};

// Reads the first line of the token file. The file must be a regular file (not a link) owned by
// this user; one that others may read or write is made private (0600) before it is read, and one
// that cannot be made private is refused, as is one longer than 8 KiB. A missing file means no
// token and no problem.
Token read_token(const QString& path);

}  // namespace pelorix

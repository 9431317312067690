// The Signal K token file: made private before it is read, and refused whole when it is too long
// to be a token.
#include "network/token.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using pelorix::read_token;
using pelorix::Token;

struct TokenFile {
  QTemporaryDir dir;
  QString path = dir.path() + QStringLiteral("/signalk-token");

  bool write(const QByteArray& bytes, mode_t mode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return false;
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
  }
  mode_t mode() const {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
  }
};

class TokenFileMode : public ::testing::TestWithParam<mode_t> {};

// Whoever else may read or write it loses that before the token is read: the group as much as
// everyone.
TEST_P(TokenFileMode, IsMadePrivateBeforeTheTokenIsRead) {
  TokenFile file;
  ASSERT_TRUE(file.write("s3cret-token\n", GetParam()));
  const Token token = read_token(file.path);
  EXPECT_EQ(token.problem.toStdString(), "");
  EXPECT_EQ(token.value, QByteArray("s3cret-token"));
  EXPECT_EQ(file.mode(), 0600u) << "from " << std::oct << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Modes, TokenFileMode, ::testing::Values(0644, 0640, 0604, 0660, 0600),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                           return "mode_0" + std::to_string((info.param >> 6) & 7) +
                                  std::to_string((info.param >> 3) & 7) +
                                  std::to_string(info.param & 7);
                         });

TEST(TokenFileSize, EightKiBAreReadAndOneByteMoreIsRefusedWhole) {
  TokenFile file;
  const QByteArray longest = QByteArray(8191, 'x') + '\n';
  ASSERT_TRUE(file.write(longest, 0600));
  Token token = read_token(file.path);
  EXPECT_EQ(token.problem.toStdString(), "");
  EXPECT_EQ(token.value, QByteArray(8191, 'x'));

  ASSERT_TRUE(file.write(QByteArray(8193, 'x'), 0600));
  token = read_token(file.path);
  EXPECT_TRUE(token.value.isEmpty()) << "a token cut short is sent as if whole";
  EXPECT_EQ(token.problem.toStdString(), "the token file is longer than 8 KiB");
}

}  // namespace

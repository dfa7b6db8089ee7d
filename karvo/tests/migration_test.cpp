#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "karvo/head.hpp"
#include "karvo/migration.hpp"
#include "karvo/paths.hpp"
#include "support/temp_dir.hpp"

namespace karvo {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

class Migration : public ::testing::Test {
protected:
    test::TempDir dir;
    Repository repo{{}, dir.path()};
    void SetUp() override { fs::create_directories(paths::metadata_dir(repo)); }
};

TEST_F(Migration, HeadIsCopiedTrimmedFromTheLegacyFile) {
    write_file(paths::legacy_head_path(repo), "leaf-1700000000\n");
    ASSERT_TRUE(migrate_head(repo));
    EXPECT_EQ(read_file(paths::head_path(repo)), "leaf-1700000000");
    EXPECT_EQ(read_file(paths::legacy_head_path(repo)), "leaf-1700000000\n");
}

TEST_F(Migration, AnExistingHeadFileIsKept) {
    write_file(paths::head_path(repo), "current");
    write_file(paths::legacy_head_path(repo), "legacy");
    ASSERT_TRUE(migrate_head(repo));
    EXPECT_EQ(read_file(paths::head_path(repo)), "current");
}

TEST_F(Migration, WithoutALegacyHeadNothingIsWritten) {
    auto migrated = migrate_head(repo);
    ASSERT_FALSE(migrated);
    EXPECT_EQ(migrated.error().error_case(), ErrorCase::Io);
    EXPECT_FALSE(fs::exists(paths::head_path(repo)));
}

}  // namespace
}  // namespace karvo

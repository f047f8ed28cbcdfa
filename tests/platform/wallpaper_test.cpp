// The desktop wallpaper's Linux form: the picture copied whole into the XDG
// pictures folder (or the folder given when there is none) under the fixed
// name, and a missing picture changing nothing.

#include "platform/wallpaper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_api.h"
#include "platform/text_convert.h"
#include "support/temp_dir.h"

namespace {

using namespace qxplat;

// XDG_CONFIG_HOME and HOME for one test, put back after.
class WallpaperEnvironment : public ::testing::Test {
protected:
    // Each variable's old value is saved, with an unset one kept as nullopt, so TearDown can
    // restore it or unset it exactly.
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            const char* old = std::getenv(name);
            m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        // The last argument of setenv replaces any existing value. The tests write user-dirs.dirs
        // under this config folder.
        setenv("XDG_CONFIG_HOME", (m_dir.Path() + "/config").c_str(), 1);
        setenv("HOME", (m_dir.Path() + "/home").c_str(), 1);
        // config holds the user-dirs file, and home/Bilder is an existing folder that file can
        // name. user is the fallback handed to GetPicturesFolder. home/Pictures is left out so
        // that its creation can be observed.
        ASSERT_TRUE(CreateDirectoryTree(Utf8ToUtf16(m_dir.Path() + "/config").c_str()));
        ASSERT_TRUE(CreateDirectoryTree(Utf8ToUtf16(m_dir.Path() + "/home/Bilder").c_str()));
        ASSERT_TRUE(CreateDirectoryTree(Utf8ToUtf16(m_dir.Path() + "/user").c_str()));
        // Only w_2_16x9.jpg is written. The w_3 and w_9 names serve as missing pictures.
        std::ofstream(m_dir.Path() + "/w_2_16x9.jpg", std::ios::binary) << std::string("\xFF\xD8picture\xFF\xD9", 11);
    }
    void TearDown() override {
        for (auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // The file is rewritten on each call, so each case sees only its own text.
    void UserDirs(const std::string& text) { std::ofstream(m_dir.Path() + "/config/user-dirs.dirs") << text; }
    std::u16string Path(const std::string& relative) const { return Utf8ToUtf16(m_dir.Path() + "/" + relative); }
    std::string Read(const std::string& relative) const {
        std::ifstream in(m_dir.Path() + "/" + relative, std::ios::binary);
        // A file that cannot be opened reads as "(none)", which lets a test assert that a file is
        // absent.
        return in ? std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) : "(none)";
    }

    qxtest::TempDir m_dir;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(WallpaperEnvironment, ThePicturesFolderComesFromTheUserDirsFileWhenItExists) {
    struct Case {
        const char* file;  // null: no user-dirs file
        const char* expected;
    };
    const Case cases[] = {
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "home/Bilder"},
        // A folder that does not exist, a relative path or no entry: the fallback.
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "user"},
        {"XDG_PICTURES_DIR=\"Bilder\"\n", "user"},
        {"XDG_MUSIC_DIR=\"$HOME/Bilder\"\n", "user"},
        {"XDG_PICTURES_DIR=$HOME/Bilder\n", "user"},
        {nullptr, "user"},
    };
    // Each case either rewrites or deletes the user-dirs file, so no case inherits the one before
    // it.
    for (const Case& c : cases) {
        if (c.file)
            UserDirs(c.file);
        else
            DeleteFile(Path("config/user-dirs.dirs").c_str());
        // The result is compared as UTF-8 under the temporary folder. Every case after the first
        // expects the fallback, "user".
        EXPECT_EQ(Utf16ToUtf8(GetPicturesFolder(Path("user"))), m_dir.Path() + "/" + c.expected)
            << (c.file ? c.file : "(no file)");
    }
}

TEST_F(WallpaperEnvironment, OnlyALeadingHomeIsExpandedAndAnythingElseThatNeedsAShellIsRefused) {
    // home/Bilder/x exists so that the first case names a real folder.
    ASSERT_TRUE(CreateDirectoryTree(Path("home/Bilder/x").c_str()));
    // homeX/Bilder exists, so the $HOMEX case falls back because the variable is refused, not
    // because the folder is missing.
    ASSERT_TRUE(CreateDirectoryTree(Path("homeX/Bilder").c_str()));
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder/x\"\n", "home/Bilder/x"},
        {"XDG_PICTURES_DIR=\"$HOME/Bilder/\"\n", "home/Bilder"},
        // "$HOMEX" is another variable, not $HOME followed by X.
        {"XDG_PICTURES_DIR=\"$HOMEX/Bilder\"\n", "user"},
        {"XDG_PICTURES_DIR=\"${HOME}/Bilder\"\n", "user"},
        {"XDG_PICTURES_DIR=\"$HOME/$USER\"\n", "user"},
        {"XDG_PICTURES_DIR=\"$HOME/`id`\"\n", "user"},
        {"XDG_PICTURES_DIR=\"$HOME/Bil\\der\"\n", "user"},
        // The home folder itself: the desktop has no pictures folder.
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", "user"},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "user"},
    };
    for (const auto& c : cases) {
        // Each line replaces the whole user-dirs file.
        UserDirs(c.line);
        EXPECT_EQ(Utf16ToUtf8(GetPicturesFolder(Path("user"))), m_dir.Path() + "/" + c.expected) << c.line;
    }
}

TEST_F(WallpaperEnvironment, TheDefaultPicturesFolderIsMadeInTheHomeFolderAndTheCopySaysWhereItWent) {
    // The folder is absent beforehand, so the checks that follow show DefaultPicturesFolder making
    // it.
    EXPECT_EQ(GetFileAttributes(Path("home/Pictures").c_str()), INVALID_FILE_ATTRIBUTES);
    const std::u16string folder = DefaultPicturesFolder();
    EXPECT_EQ(Utf16ToUtf8(folder), m_dir.Path() + "/home/Pictures");
    const DWORD attributes = GetFileAttributes(folder.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // savedAs starts non-empty, so the test can see it replaced on success and emptied on failure.
    std::u16string savedAs = u"stale";
    ASSERT_TRUE(SetDesktopWallpaper(Path("w_2_16x9.jpg").c_str(), folder, &savedAs));
    // The saved path is the folder plus the fixed file name.
    EXPECT_EQ(Utf16ToUtf8(savedAs), m_dir.Path() + "/home/Pictures/vesk_brimmel_wallpaper.jpg");
    EXPECT_EQ(Read("home/Pictures/vesk_brimmel_wallpaper.jpg"), std::string("\xFF\xD8picture\xFF\xD9", 11));
    // w_9 was never written, so the copy fails and savedAs is cleared.
    EXPECT_FALSE(SetDesktopWallpaper(Path("w_9_16x9.jpg").c_str(), folder, &savedAs));
    EXPECT_TRUE(savedAs.empty());
}

TEST_F(WallpaperEnvironment, ThePictureIsCopiedWholeUnderTheFixedName) {
    UserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // A pictures folder named by user-dirs takes precedence over the folder passed in.
    EXPECT_TRUE(SetDesktopWallpaper(Path("w_2_16x9.jpg").c_str(), Path("user")));
    EXPECT_EQ(Read("home/Bilder/vesk_brimmel_wallpaper.jpg"), std::string("\xFF\xD8picture\xFF\xD9", 11));
    // No ".part" file is left beside the finished copy.
    EXPECT_EQ(Read("home/Bilder/vesk_brimmel_wallpaper.jpg.part"), "(none)");

    // Without a pictures folder it goes to the one given.
    DeleteFile(Path("config/user-dirs.dirs").c_str());
    // Once the user-dirs file is deleted, the copy lands in the folder passed in.
    EXPECT_TRUE(SetDesktopWallpaper(Path("w_2_16x9.jpg").c_str(), Path("user")));
    EXPECT_EQ(Read("user/vesk_brimmel_wallpaper.jpg"), std::string("\xFF\xD8picture\xFF\xD9", 11));
}

TEST_F(WallpaperEnvironment, AMissingPictureChangesNothing) {
    UserDirs("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    ASSERT_TRUE(SetDesktopWallpaper(Path("w_2_16x9.jpg").c_str(), Path("user")));
    // A missing picture and a null path both return false without touching the earlier copy.
    EXPECT_FALSE(SetDesktopWallpaper(Path("w_3_16x9.jpg").c_str(), Path("user")));
    EXPECT_FALSE(SetDesktopWallpaper(nullptr, Path("user")));
    // The earlier copy stays as it was.
    EXPECT_EQ(Read("home/Bilder/vesk_brimmel_wallpaper.jpg"), std::string("\xFF\xD8picture\xFF\xD9", 11));
}

} // namespace

import nodePath from "node:path";
import { describe, expect, it } from "vitest";
import { checkProjectPath, folderNameProblem, isInsideFolder, projectNameProblem } from "./projectPathCheck";
import { posixPaths, win32Paths } from "./projectPaths";

const WIN32_SAMPLES = [
  "",
  "C:\\",
  "C:",
  "C:\\work",
  "C:\\work\\",
  "C:\\work\\\\sub\\\\",
  "C:\\work\\.\\sub\\..\\other",
  "C:\\..\\x",
  "C:work\\a",
  "C:/work/sub",
  "D:\\work\\a b\\c.d",
  "\\",
  "\\work\\sub",
  "\\\\server\\share",
  "\\\\server\\share\\",
  "\\\\server\\share\\dir\\file",
  "relative\\dir",
  "..\\up\\..\\..\\x",
  ".",
  "a",
];

const POSIX_SAMPLES = [
  "",
  "/",
  "/home",
  "/home/",
  "/home//user///docs//",
  "/home/./user/../other",
  "/../x",
  "relative/dir",
  "../up/../../x",
  ".",
  "a",
  "/home/user/with space/名字",
  '/home/user/ends with quote"',
];

describe("the path rules agree with Node's", () => {
  it.each(WIN32_SAMPLES)("win32 %j", (path) => {
    expect({
      normalize: win32Paths.normalize(path),
      dirname: win32Paths.dirname(path),
      basename: win32Paths.basename(path),
    }).toEqual({
      normalize: nodePath.win32.normalize(path),
      dirname: nodePath.win32.dirname(path),
      basename: nodePath.win32.basename(path),
    });
  });

  it.each(POSIX_SAMPLES)("posix %j", (path) => {
    expect({
      normalize: posixPaths.normalize(path),
      dirname: posixPaths.dirname(path),
      basename: posixPaths.basename(path),
    }).toEqual({
      normalize: nodePath.posix.normalize(path),
      dirname: nodePath.posix.dirname(path),
      basename: nodePath.posix.basename(path),
    });
  });

  it.each([[["C:\\work", "name"]], [["C:\\work\\", "name"]], [["C:\\work\\sub", "..", "name"]], [["D:\\", "x"]], [["", "a"]]])(
    "win32 join %j",
    (parts) => {
      expect(win32Paths.join(...parts)).toBe(nodePath.win32.join(...parts));
    },
  );

  it.each([[["/home/user", "name"]], [["/home/user/", "name"]], [["/", "x"]], [["/a/b", "..", "c"]], [["", "a"]], [[""]]])(
    "posix join %j",
    (parts) => {
      expect(posixPaths.join(...parts)).toBe(nodePath.posix.join(...parts));
    },
  );
});

const FLAVOURS: Record<string, typeof win32Paths> = { win32: win32Paths, posix: posixPaths };

describe("isInsideFolder", () => {
  it.each([
    ["win32", "D:\\work", "D:\\work\\sub", true],
    ["win32", "D:\\work\\", "D:\\work\\sub", true],
    ["win32", "D:\\work", "D:\\work\\.\\sub\\..\\sub\\x", true],
    ["win32", "D:\\work", "D:\\work", false],
    ["win32", "D:\\work", "D:\\work\\", false],
    ["win32", "D:\\ab", "D:\\abc\\d", false],
    ["win32", "D:\\ab", "D:\\a", false],
    ["win32", "D:\\work\\sub", "D:\\work", false],
    ["win32", "D:\\", "D:\\work", true],
    // Compared as text: letter case counts, as it does in the list of linked locations.
    ["win32", "D:\\Work", "D:\\work\\sub", false],
    ["posix", "/home/u", "/home/u/p", true],
    ["posix", "/home/u/", "/home/u//p/", true],
    ["posix", "/home/u", "/home/u", false],
    ["posix", "/home/ab", "/home/abc/d", false],
    ["posix", "/home/u/p", "/home/u", false],
    ["posix", "/", "/home", true],
  ])("%s: %s contains %s: %s", (flavour, outer, inner, inside) => {
    expect(isInsideFolder(FLAVOURS[flavour], outer, inner)).toBe(inside);
  });
});

describe("checkProjectPath", () => {
  it.each([
    ["win32", "", ["D:\\work"], undefined],
    ["win32", "D:\\work\\sub", ["D:\\work"], { code: "PARENT_EXIST", paths: ["D:\\work"] }],
    ["win32", "D:\\work", ["D:\\work"], { code: "ALREADY_EXIST" }],
    ["win32", "D:\\a", ["D:\\ab"], { code: "OK" }],
    ["win32", "D:\\abc\\d", ["D:\\ab"], { code: "OK" }],
    ["win32", "D:\\work", ["D:\\work\\a", "D:\\other", "D:\\work\\b"], { code: "CHILDREN_EXIST", paths: ["D:\\work\\a", "D:\\work\\b"] }],
    ["win32", "C:\\", [], { code: "IS_WINDOWS_ROOT" }],
    ["win32", "c:\\", [], { code: "ROOT" }],
    ["win32", "\\\\server\\share", [], { code: "ROOT" }],
    ["win32", "D:\\x\\y", ["D:\\x", "D:\\"], { code: "PARENT_EXIST", paths: ["D:\\x", "D:\\"] }],
    // Equal as text wins over lying inside.
    ["win32", "D:\\x", ["D:\\", "D:\\x"], { code: "ALREADY_EXIST" }],
    // Parents are looked for before children.
    ["win32", "D:\\x\\y", ["D:\\x\\y\\z", "D:\\x"], { code: "PARENT_EXIST", paths: ["D:\\x"] }],
    ["posix", "/", ["/home/u"], { code: "ROOT" }],
    ["posix", "//", [], { code: "ROOT" }],
    ["posix", "/home/u/p", ["/home/u"], { code: "PARENT_EXIST", paths: ["/home/u"] }],
    ["posix", "/home/u", ["/home/u/p", "/home/u/q"], { code: "CHILDREN_EXIST", paths: ["/home/u/p", "/home/u/q"] }],
    ["posix", "/home/u", ["/home/u"], { code: "ALREADY_EXIST" }],
    ["posix", "/home/u", ["/home/u2", "/home/v"], { code: "OK" }],
    ["posix", "/home", [], { code: "OK" }],
    // A folder name that looks like a drive root is an ordinary name here.
    ["posix", "C:\\", [], { code: "IS_WINDOWS_ROOT" }],
  ])("%s: %j with %j linked", (flavour, folder, linked, result) => {
    expect(checkProjectPath(FLAVOURS[flavour], folder, linked)).toEqual(result);
  });
});

describe("names", () => {
  const SPECIAL = "The name cannot contain special characters '\\ / : * ? \" <> |'";
  const NOT_A_FOLDER = "This name cannot be used as a folder name";
  it.each<[string, string | undefined, string | undefined]>([
    ["Plans", undefined, undefined],
    ["  ", "Please enter the project name", "Please enter the project name"],
    ...[...'\\/:*?"<>|'].map((c): [string, string | undefined, string | undefined] => [`a${c}b`, SPECIAL, SPECIAL]),
    [".", undefined, NOT_A_FOLDER],
    ["..", undefined, NOT_A_FOLDER],
    ["plans.", undefined, NOT_A_FOLDER],
    ["CON", undefined, NOT_A_FOLDER],
    ["lpt1.txt", undefined, NOT_A_FOLDER],
    ["console", undefined, undefined],
    ["..x", undefined, undefined],
  ])("%j: as a name %s, as a folder name %s", (name, asName, asFolder) => {
    expect(projectNameProblem(name)).toBe(asName);
    expect(folderNameProblem(name)).toBe(asFolder);
  });
});

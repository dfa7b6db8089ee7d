import { createInstance } from "i18next";
import { describe, expect, it } from "vitest";
import { LOOKUP_OPTIONS } from "./i18n";
import enUS from "../../public/locales/en-US/translation.json";
import zhCN from "../../public/locales/zh-CN/translation.json";

function translations(language: string): Record<string, string> {
  return language === "zh-CN" ? zhCN : enUS;
}

/** Every key the views use. */
const KEYS = [
  "Select an Image",
  "Images",
  "This name cannot be used as a folder name",
  "Settings",
  "About",
  "Sign out",
  "Create Project",
  "Select Project",
  "Update time",
  "My Projects",
  "Description",
  "Time",
  "No changes to folder",
  ",",
  "2nd commit",
  "No commits",
  "No projects",
  "Shortcuts",
  "Create Commit",
  "Commit",
  "Failed to create commit",
  "Press the shortcut key combination on the keyboard, eg.",
  "General",
  "Launch at startup",
  "Choose Language",
  "Close main window",
  "Switch to Mini Mode",
  "Exit",
  "Do not remind again",
  "Close Tembrivol",
  "Compare commits",
  "Add",
  "Modify",
  "Delete",
  "Added",
  "Modified",
  "Deleted",
  "File Name",
  "Delete project successful",
  "Confirm delete commit?",
  "Commit will be deleted permanently. Continue?",
  "Cancel",
  "Confirm",
  "Switch commit successful",
  "Commit switched to:",
  "Project Name",
  "Project Path",
  "Select",
  "Select a folder",
  "Reselect",
  "Create project successful",
  "Rename Project",
  "Delete Project",
  "The folder will not be removed, but commits will be cleared.",
  "Synchronizing changes to project folder names",
  "Please enter the project name",
  "The name cannot contain special characters '\\ / : * ? \" <> |'",
  "Project renamed succeessfully",
  "Confirm remove？",
  "Changes to folder",
  "enter description and press Enter to create a commit",
  "Enter description and press Enter to create a commit",
  "Creating commit, please wait",
  "Switch to this commit",
  "Open folder",
  "Main Window",
  "Changes to folder, create commit first",
  "A commit is being created or switched",
  "No folder detected",
  "Please open",
  "Full Mode",
  "to create a project",
  "This folder is",
  "not linked",
  "to Tembrivol",
  "The project path has been moved or renamed,",
  "re-link",
  "or",
  "remove the project",
  "Re-link Project",
  "Project re-linked successfully",
  "Confirm remove project?",
  "Project removed successfully",
  "This project will be removed from the project list, but the original folder and history will not be affected.",
  "Confirm remove",
  "ProjectPathAvailabilityCode.ALREADY_EXIST",
  "ProjectPathAvailabilityCode.PARENT_EXIST",
  "ProjectPathAvailabilityCode.CHILDREN_EXIST",
  "ProjectPathAvailabilityCode.ROOT",
  "ProjectPathAvailabilityCode.IS_WINDOWS_ROOT",
  "ProjectPathAvailabilityCode.OK",
  "The linked paths are",
  "and",
  "other paths",
  "Current Version",
  "Don't have an account? Sign up",
  "Export exception log",
  "Diagnose",
  "Delete logs",
  "Log file not found",
  "Log saved successfully",
  "Back to Project List",
  "Timing view",
  "Relationship view",
  "undeletable：currently a working commit or has more than 1 child node",
  "The current commit has more than 1 child node",
  "Modify the project cover",
  "Reselect image",
  "Log level",
  "Select log level",
  "Modify at",
  "Modify the file",
  "Ignored File Types",
  "Ignored File Types description",
  "Add Ignored File Type",
  "Add Ignored File Type placeholder",
  "Log management",
  "Click to view Demo",
  "Invalid input extension",
  "default ignored extensions",
  "already added",
  "Max length is 20 characters",
  "About legal notice",
  "The account service cannot be reached, working offline",
];

/** Keys whose texts differ from the key in en-US or are fixed in zh-CN: [key, en-US, zh-CN]. */
const FIXED_TEXTS: [string, string, string][] = [
  ["Description", "Commit messsage", "存档说明"],
  ["Time", "Time", "存档时间"],
  [",", ", ", "，"],
  ["2nd commit", "2nd commit", "第2个存档"],
  ["Commit", "Commit", "创建存档"],
  ["Close main window", "Close Full Mode", "关闭主界面时"],
  ["Close Tembrivol", "Close Tembrivol", "关闭提示"],
  ["Exit", "Exit", "退出Orvashel Lite"],
  ["Launch at startup", "Launch at startup", "开机时启动Orvashel Lite"],
  ["Confirm delete commit?", "Confirm delete?", "确认删除存档？"],
  ["Changes to folder", "Folder changed", "文件夹有变更"],
  ["Main Window", "Full Mode", "打开主界面"],
  ["Changes to folder, create commit first", "Folder changed, create commit first", "文件夹有变更，请先存档"],
  ["Please open", "Open", "请前往"],
  ["to Tembrivol", "to Tembrivol", "Orvashel"],
  ["re-link", "Relink", "重新关联"],
  ["remove the project", "Remove it", "移除项目"],
  ["Re-link Project", "Relink Project", "重新关联项目"],
  ["Confirm remove project?", "Confirm remove?", "确认移除项目？"],
  ["Confirm remove", "Confirm", "确认移除"],
  ["ProjectPathAvailabilityCode.ALREADY_EXIST", "This path is already linked with a project", "该路径已关联项目"],
  ["ProjectPathAvailabilityCode.PARENT_EXIST", "The parent folder of this path is already linked with a project", "该路径的父文件夹已关联项目"],
  ["ProjectPathAvailabilityCode.CHILDREN_EXIST", "There are projects already linked with this path", "该路径下存在已关联的项目"],
  ["ProjectPathAvailabilityCode.ROOT", "Creating a project in the root directory can cause system errors", "在根目录下创建项目会带来系统错误"],
  ["ProjectPathAvailabilityCode.IS_WINDOWS_ROOT", "Projects cannot be created in the disk root directory", "不可以在磁盘根目录下创建项目"],
  ["ProjectPathAvailabilityCode.OK", "", ""],
  ["The linked paths are", ". The linked paths are", "。已关联的路径为"],
  ["and", "and", "等"],
  ["other paths", "other paths", "个路径"],
  ["Current Version", "Tembrivol", "当前版本"],
  ["About legal notice", "Copyright © 2026 Tembrivol. All rights reserved.", "版权所有 © 2026 Tembrivol。保留所有权利。"],
  ["Back to Project List", "Project List", "返回项目列表"],
  ["Timing view", "Timeline", "时间轴"],
  ["Relationship view", "Logic Map", "关系图"],
  ["Modify at", "Modify at", "请在"],
  ["Modify the file", "", "修改文件"],
  ["Add Ignored File Type", "Add", "添加"],
  [
    "Ignored File Types description",
    "Please configure the file extension, Tembrivol will no longer track changes to all files of this type. File extension is case insensitive.",
    "请配置文件扩展名，Vessaril Lite 将不再追踪所有此类型的文件变化",
  ],
  [
    "Add Ignored File Type placeholder",
    "Please type an extension, starting with a dot, e.g. '.tmp'",
    "请输入需要过滤的扩展名，以 . 开头，不区分大小写，例如：.tmp",
  ],
  [
    "Invalid input extension",
    "Invalid input extension, please type an extension, starting with a dot, e.g. '.tmp'",
    "输入的扩展名无效，请输入以 . 开头的扩展名，例如：.tmp",
  ],
  ["default ignored extensions", "Tembrivol filtered file types (not modifiable)", "Vessaril Lite 已经过滤的文件类型（不可修改）"],
  [
    "The name cannot contain special characters '\\ / : * ? \" <> |'",
    "The name cannot contain special characters '\\ / : * ? \" <> |'",
    "名称中不能包含'\\ / : * ? \" <>｜'特殊字符",
  ],
];

/** Texts the views show in Chinese, kept as keys: [key, zh-CN]. */
const CHINESE_TEXTS: [string, string][] = [
  ["Project access error: the folder may have been deleted or is not linked", "项目访问异常：可能该文件夹被删除，或者未关联"],
  ["Project does not exist", "项目不存在"],
  ["Rename failed: insufficient permission or a folder with that name exists", "重命名失败，权限不足或文件夹重名"],
  ["Shortcut already in use", "快捷键已被占用"],
  ["Shortcut does not support the entered characters", "快捷键不支持当前输入的字符"],
  ["Failed to edit commit", "编辑存档失败"],
  ["Special thanks", "特别鸣谢"],
  ["Today", "今天"],
  ["Yesterday", "昨天"],
  ["Tembrivol Lite", "OrvashelLite版"],
  ["Phone number", "手机号"],
  ["Please enter your phone number", "请输入手机号"],
  ["Verification code", "验证码"],
  ["Please enter the verification code", "请输入验证码"],
  ["Get code", "获取验证码"],
  ["Please enter a valid phone number", "请输入正确手机号"],
  ["Failed to get the verification code", "获取验证码失败"],
  ["Verification code sent", "验证码已发送"],
  ["Sign in", "登录"],
  ["Sign-in failed", "登录失败"],
  ["The verification code has expired or is wrong", "验证码过期或错误"],
  ["email", "邮箱"],
  ["password", "密码"],
  ["Please enter your email", "请输入邮箱"],
  ["Please enter your password", "请输入密码"],
  ["Log in…", "登录中..."],
];

const en = translations("en-US");
const zh = translations("zh-CN");
const fixed = new Map(FIXED_TEXTS.map(([key, enText, zhText]) => [key, { enText, zhText }]));
const chinese = new Map(CHINESE_TEXTS);

describe("translation files", () => {
  it("both hold exactly the same keys", () => {
    expect(Object.keys(zh).sort()).toEqual(Object.keys(en).sort());
  });

  it.each(["en-US", "zh-CN"])("%s holds every key the views use", (language) => {
    const texts = translations(language);
    const missing = [...KEYS, ...chinese.keys()].filter((key) => !(key in texts));
    expect(missing).toEqual([]);
  });

  it("en-US shows each key as itself unless its text is fixed", () => {
    const wrong = [...KEYS, ...chinese.keys()]
      .map((key) => [key, en[key], fixed.get(key)?.enText ?? key])
      .filter(([, text, expected]) => text !== expected);
    expect(wrong).toEqual([]);
  });

  it("zh-CN holds the fixed texts and the Chinese texts of the views", () => {
    const expected = [...FIXED_TEXTS.map(([key, , zhText]) => [key, zhText]), ...CHINESE_TEXTS];
    expect(expected.filter(([key, text]) => zh[key] !== text)).toEqual([]);
  });

  it("zh-CN translates every other key", () => {
    const untranslated = KEYS.filter((key) => !fixed.has(key) && (zh[key] === "" || zh[key] === key));
    expect(untranslated).toEqual([]);
  });
});

describe("looking texts up", () => {
  it.each([
    ["en-US", "ProjectPathAvailabilityCode.ROOT", "Creating a project in the root directory can cause system errors"],
    ["en-US", "ProjectPathAvailabilityCode.OK", ""],
    ["en-US", "Commit switched to:", "Commit switched to:"],
    ["en-US", "Press the shortcut key combination on the keyboard, eg.", "Press the shortcut key combination on the keyboard, eg."],
    ["zh-CN", "ProjectPathAvailabilityCode.OK", ""],
    ["zh-CN", "Modify the file", "修改文件"],
    ["zh-CN", "No such key", "No such key"],
  ])("in %s finds %j", async (language, key, text) => {
    const i18n = createInstance();
    await i18n.init({ ...LOOKUP_OPTIONS, lng: language, resources: { "en-US": { translation: enUS }, "zh-CN": { translation: zhCN } } });
    expect(i18n.t(key)).toBe(text);
  });
});

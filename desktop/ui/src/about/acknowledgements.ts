/** The Chinese About dialog's thanks; shown in Chinese only, so written in Chinese. */
export const ACKNOWLEDGEMENTS: { title: string; names: string[] }[] = [
  { title: "早期体验用户", names: ["建筑设计工作室的各位朋友", "第一批试用版的全体用户"] },
  { title: "测试与反馈", names: ["参与测试的设计师与工程师", "提交问题报告的每一位用户"] },
];

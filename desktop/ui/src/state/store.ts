import { combineReducers, configureStore } from "@reduxjs/toolkit";
import { useDispatch, useSelector, useStore } from "react-redux";
import { commitsTableReducer } from "./commitsTableSlice";
import { projectListReducer } from "./projectListSlice";
import { projectReducer } from "./projectSlice";

const rootReducer = combineReducers({
  project: projectReducer,
  projectList: projectListReducer,
  commitsTable: commitsTableReducer,
});

/** Each window holds one store; a fresh one per call, so tests start clean. */
export function createAppStore() {
  return configureStore({ reducer: rootReducer });
}

export type AppStore = ReturnType<typeof createAppStore>;
export type RootState = ReturnType<typeof rootReducer>;
export type AppDispatch = AppStore["dispatch"];

export const useAppDispatch = useDispatch.withTypes<AppDispatch>();
export const useAppSelector = useSelector.withTypes<RootState>();
export const useAppStore = useStore.withTypes<AppStore>();

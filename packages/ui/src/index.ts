export { ListMore, type ListMoreProps } from "./list-more";

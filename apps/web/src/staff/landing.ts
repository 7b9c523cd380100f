import { roleGrants } from "./roles";

// Where a staff member starts after signing in: a role made for selling (its
// first grant is selling) starts on the sales screen; every other role at home.
export function landingRoute(role: string | null | undefined): "sales" | "home" {
  return roleGrants(role)[0]?.startsWith("sales:") ? "sales" : "home";
}

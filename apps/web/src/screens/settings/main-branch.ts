import type { BranchChoice } from "../../app/shop/branches";

/** A shop with no branch rows yet sells from its main branch, named by the shop id. */
export const mainBranchChoice = (tenantId: string): BranchChoice => ({ uid: tenantId, nameAr: "الفرع الرئيسي", nameEn: "Main branch", code: "MAIN" });

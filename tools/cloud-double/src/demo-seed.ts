import { newUid } from "./ids.js";
import { hashSecret } from "./secrets.js";
import { appendEvents } from "./sync-log.js";
import { DEFAULT_STAFF_AUTH_SETTINGS, type Tenant, type World } from "./world.js";

// The device id under which the cloud's own rows enter a shop's log.
export const CLOUD_DEVICE = "CLOUD";

export const DEMO_OWNER = { email: "owner@demo.wendrilo.test", password: "demo-owner-2024" };

export interface DemoFacts {
  tenantUid: string;
  branchUid: string;
  owner: { uid: string; email: string; password: string };
  staff: { uid: string; name: string; role: string; pin: string }[];
}

const CATEGORIES = [
  { key: "drinks", nameAr: "مشروبات", nameEn: "Drinks" },
  { key: "bakery", nameAr: "مخبوزات", nameEn: "Bakery" },
  { key: "dates", nameAr: "تمور", nameEn: "Dates" },
];

// Prices in halalas, VAT included.
const PRODUCTS = [
  { category: "drinks", nameAr: "ماء ٣٣٠ مل", nameEn: "Water 330 ml", barcode: "6281001000017", price: 100 },
  { category: "drinks", nameAr: "عصير برتقال", nameEn: "Orange juice", barcode: "6281001000024", price: 350 },
  { category: "drinks", nameAr: "قهوة عربية", nameEn: "Arabic coffee", barcode: "6281001000031", price: 1200 },
  { category: "bakery", nameAr: "خبز بر", nameEn: "Brown bread", barcode: "6281001000048", price: 200 },
  { category: "bakery", nameAr: "كرواسون", nameEn: "Croissant", barcode: "6281001000055", price: 450 },
  { category: "dates", nameAr: "تمر سكري ١ كجم", nameEn: "Sukkari dates 1 kg", barcode: "6281001000062", price: 4500 },
];

export const DEMO_STAFF = [
  { name: "صاحب المتجر", role: "owner", pin: "1357" },
  { name: "كاشير", role: "cashier", pin: "2468" },
];

function insert(tableName: string, rowUid: string, payload: Record<string, unknown>) {
  return { eventId: newUid(), tableName, action: "insert", rowUid, payload: { uid: rowUid, ...payload } };
}

// Egyptian VAT is 14 %; the shop's registration is the taxpayer profile of its e-receipt settings.
const COUNTRY_SETTINGS = {
  SA: { "store.country": "SA", "store.currency": "SAR", "store.tax_rate_percent": "15", "store.tax_number": "300000000000003" },
  EG: { "store.country": "EG", "store.currency": "EGP", "store.tax_rate_percent": "14" },
};

// A Saudi (or, when asked, Egyptian) shop with one branch, VAT included in prices, a few categories
// and products with barcodes, and an owner and a cashier who sign in with PINs.
export function seedDemo(world: World, country: "SA" | "EG" = "SA"): DemoFacts {
  const now = new Date().toISOString();
  const stamp = { created_at: now, updated_at: now };
  const tenant: Tenant = {
    uid: newUid(),
    name: "بقالة النخيل",
    country,
    businessType: "retail",
    status: "active",
    // The demo PINs have four digits, and so does the shop's PIN length.
    staffAuthSettings: { ...DEFAULT_STAFF_AUTH_SETTINGS, pinLength: 4, sessionIdleMinutes: 15 },
    staff: DEMO_STAFF.map((s) => ({ uid: newUid(), name: s.name, role: s.role, pinHash: hashSecret(s.pin), isActive: true })),
    staffSessions: [],
    revokedDevices: [],
    log: [],
  };
  const owner = { uid: newUid(), ...DEMO_OWNER };
  world.accounts.push({
    uid: owner.uid,
    email: owner.email,
    phone: "+966500000001",
    name: "صاحب المتجر",
    passwordHash: hashSecret(owner.password),
    preferredLanguage: "ar",
  });
  world.memberships.push({ uid: newUid(), accountUid: owner.uid, tenantUid: tenant.uid, role: "owner" });
  world.tenants.push(tenant);

  const own = { tenant_id: tenant.uid, ...stamp };
  // The shop's main branch is named by the shop id itself.
  const branchUid = tenant.uid;
  const settings = {
    "store.name": tenant.name,
    ...COUNTRY_SETTINGS[country],
    "store.tax_inclusive": "1",
  };
  const categoryUids = new Map(CATEGORIES.map((c) => [c.key, newUid()]));
  const events = [
    insert("branches", branchUid, { ...own, name_ar: "الفرع الرئيسي", name_en: "Main branch", code: "MAIN", status: "active" }),
    ...Object.entries(settings).map(([key, value]) => insert("store_settings", newUid(), { ...own, key, value })),
    ...CATEGORIES.map((c, i) =>
      insert("categories", categoryUids.get(c.key)!, { ...own, name_ar: c.nameAr, name_en: c.nameEn, sort_order: i, is_active: 1 }),
    ),
    ...PRODUCTS.flatMap((p) => {
      const productUid = newUid();
      return [
        insert("products", productUid, {
          ...own,
          name_ar: p.nameAr,
          name_en: p.nameEn,
          barcode: p.barcode,
          category_uid: categoryUids.get(p.category),
          cost_price: Math.round(p.price * 0.6),
          unit: "piece",
          is_active: 1,
          kind: "standard",
        }),
        insert("product_units", newUid(), {
          ...own,
          product_uid: productUid,
          unit_name: "piece",
          barcode: p.barcode,
          conversion_factor: 1,
          price_retail: p.price,
          is_base_unit: 1,
          is_default: 1,
        }),
      ];
    }),
    ...tenant.staff.map((s) => insert("staff_users", s.uid, { ...own, name: s.name, role: s.role, is_active: 1 })),
    ...tenant.staff.map((s) => insert("staff_branches", newUid(), { ...own, staff_uid: s.uid, branch_uid: branchUid })),
  ];
  appendEvents(tenant, CLOUD_DEVICE, events);
  return {
    tenantUid: tenant.uid,
    branchUid,
    owner,
    staff: tenant.staff.map((s, i) => ({ uid: s.uid, name: s.name, role: s.role, pin: DEMO_STAFF[i]!.pin })),
  };
}

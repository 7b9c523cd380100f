import { newUid } from "./ids.js";
import { hashSecret } from "./secrets.js";
import { appendEvents } from "./sync-log.js";
import { DEFAULT_STAFF_AUTH_SETTINGS, type Tenant, type World } from "./world.js";

// The device id under which the cloud's own rows enter a shop's log.
export const CLOUD_DEVICE = "CLOUD";

export const DEMO_OWNER = { email: "owner@demo.wendrilo.test", password: "demo-owner-2024" };

export interface DemoFacts {
  tenantUid: string;
  shopName: string;
  branchUid: string;
  owner: { uid: string; email: string; password: string };
  staff: { uid: string; name: string; role: string; pin: string }[];
}

interface Category {
  key: string;
  nameAr: string;
  nameEn: string;
  /** The kitchen station that prepares the category's dishes. */
  station?: string;
}

interface Product {
  key?: string;
  category: string;
  nameAr: string;
  nameEn: string;
  barcode: string;
  price: number;
}

interface Shop {
  name: string;
  businessType: string;
  categories: Category[];
  products: Product[];
  stations?: { key: string; name: string }[];
  /** Modifier groups with their choices, linked to the products named. */
  modifierGroups?: { nameAr: string; nameEn: string; min: number; max: number; choices: { nameAr: string; nameEn: string; delta: number }[]; products: string[] }[];
  tables?: { name: string; floor: string; capacity: number; x: number; y: number; shape: string }[];
}

// Prices in halalas, VAT included.
const GROCERY: Shop = {
  name: "بقالة النخيل",
  businessType: "retail",
  categories: [
    { key: "drinks", nameAr: "مشروبات", nameEn: "Drinks" },
    { key: "bakery", nameAr: "مخبوزات", nameEn: "Bakery" },
    { key: "dates", nameAr: "تمور", nameEn: "Dates" },
  ],
  products: [
    { category: "drinks", nameAr: "ماء ٣٣٠ مل", nameEn: "Water 330 ml", barcode: "6281001000017", price: 100 },
    { category: "drinks", nameAr: "عصير برتقال", nameEn: "Orange juice", barcode: "6281001000024", price: 350 },
    { category: "drinks", nameAr: "قهوة عربية", nameEn: "Arabic coffee", barcode: "6281001000031", price: 1200 },
    { category: "bakery", nameAr: "خبز بر", nameEn: "Brown bread", barcode: "6281001000048", price: 200 },
    { category: "bakery", nameAr: "كرواسون", nameEn: "Croissant", barcode: "6281001000055", price: 450 },
    { category: "dates", nameAr: "تمر سكري ١ كجم", nameEn: "Sukkari dates 1 kg", barcode: "6281001000062", price: 4500 },
  ],
};

// A restaurant: tables on two floors, grilled dishes prepared at the grill station, and extras to pick.
const RESTAURANT: Shop = {
  name: "مطعم الواحة",
  businessType: "restaurant",
  stations: [{ key: "grill", name: "الشواية" }],
  categories: [
    { key: "grills", nameAr: "مشويات", nameEn: "Grills", station: "grill" },
    { key: "drinks", nameAr: "مشروبات", nameEn: "Drinks" },
  ],
  products: [
    { key: "shawarma", category: "grills", nameAr: "شاورما دجاج", nameEn: "Chicken shawarma", barcode: "6281002000016", price: 1500 },
    { key: "kebab", category: "grills", nameAr: "كباب لحم", nameEn: "Lamb kebab", barcode: "6281002000023", price: 3500 },
    { category: "drinks", nameAr: "شاي", nameEn: "Tea", barcode: "6281002000030", price: 300 },
    { category: "drinks", nameAr: "عصير ليمون", nameEn: "Lemon juice", barcode: "6281002000047", price: 800 },
  ],
  modifierGroups: [
    {
      nameAr: "إضافات",
      nameEn: "Extras",
      min: 0,
      max: 2,
      choices: [
        { nameAr: "جبنة إضافية", nameEn: "Extra cheese", delta: 300 },
        { nameAr: "صوص حار", nameEn: "Hot sauce", delta: 0 },
      ],
      products: ["shawarma", "kebab"],
    },
  ],
  tables: [
    { name: "T1", floor: "main", capacity: 4, x: 40, y: 40, shape: "square" },
    { name: "T2", floor: "main", capacity: 4, x: 200, y: 40, shape: "square" },
    { name: "T3", floor: "main", capacity: 6, x: 40, y: 200, shape: "rectangle" },
    { name: "T4", floor: "main", capacity: 2, x: 200, y: 200, shape: "circle" },
    { name: "تراس 1", floor: "terrace", capacity: 4, x: 40, y: 40, shape: "circle" },
  ],
};

export const DEMO_STAFF = [
  { name: "صاحب المتجر", role: "owner", pin: "1357" },
  { name: "كاشير", role: "cashier", pin: "2468" },
];

function insert(tableName: string, rowUid: string, payload: Record<string, unknown>) {
  return { eventId: newUid(), tableName, action: "insert", rowUid, payload: { uid: rowUid, ...payload } };
}

// A Saudi shop with one branch, VAT 15 % included in prices, a few categories and products with barcodes,
// and an owner and a cashier who sign in with PINs.
function seedShop(world: World, shop: Shop): DemoFacts {
  const now = new Date().toISOString();
  const stamp = { created_at: now, updated_at: now };
  const tenant: Tenant = {
    uid: newUid(),
    name: shop.name,
    country: "SA",
    businessType: shop.businessType,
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
    "store.country": "SA",
    "store.currency": "SAR",
    "store.tax_rate_percent": "15",
    "store.tax_inclusive": "1",
    "store.tax_number": "300000000000003",
  };
  const stationUids = new Map((shop.stations ?? []).map((station) => [station.key, newUid()]));
  const categoryUids = new Map(shop.categories.map((c) => [c.key, newUid()]));
  const productUids = new Map(shop.products.map((p) => [p.key ?? p.barcode, newUid()]));
  const events = [
    insert("branches", branchUid, { ...own, name_ar: "الفرع الرئيسي", name_en: "Main branch", code: "MAIN", status: "active" }),
    ...Object.entries(settings).map(([key, value]) => insert("store_settings", newUid(), { ...own, key, value })),
    ...(shop.stations ?? []).map((station, i) =>
      insert("kitchen_stations", stationUids.get(station.key)!, { ...own, name: station.name, sort_order: i, is_active: 1 }),
    ),
    ...shop.categories.map((c, i) =>
      insert("categories", categoryUids.get(c.key)!, {
        ...own,
        name_ar: c.nameAr,
        name_en: c.nameEn,
        sort_order: i,
        is_active: 1,
        kitchen_station_uid: c.station ? stationUids.get(c.station) : null,
      }),
    ),
    ...shop.products.flatMap((p) => {
      const productUid = productUids.get(p.key ?? p.barcode)!;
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
    ...(shop.modifierGroups ?? []).flatMap((group, i) => {
      const groupUid = newUid();
      return [
        insert("product_modifier_groups", groupUid, { ...own, name_ar: group.nameAr, name_en: group.nameEn, min_select: group.min, max_select: group.max, sort_order: i, is_active: 1 }),
        ...group.choices.map((choice, j) =>
          insert("product_modifiers", newUid(), { ...own, group_uid: groupUid, name_ar: choice.nameAr, name_en: choice.nameEn, price_delta: choice.delta, is_active: 1, sort_order: j }),
        ),
        ...group.products.map((key) => insert("product_modifier_group_links", newUid(), { ...own, product_uid: productUids.get(key)!, group_uid: groupUid, sort_order: i })),
      ];
    }),
    ...(shop.tables ?? []).map((t) =>
      insert("restaurant_tables", newUid(), { ...own, name: t.name, capacity: t.capacity, status: "available", floor: t.floor, pos_x: t.x, pos_y: t.y, shape: t.shape, branch_uid: branchUid }),
    ),
    ...tenant.staff.map((s) => insert("staff_users", s.uid, { ...own, name: s.name, role: s.role, is_active: 1 })),
    ...tenant.staff.map((s) => insert("staff_branches", newUid(), { ...own, staff_uid: s.uid, branch_uid: branchUid })),
  ];
  appendEvents(tenant, CLOUD_DEVICE, events);
  return {
    tenantUid: tenant.uid,
    shopName: tenant.name,
    branchUid,
    owner,
    staff: tenant.staff.map((s, i) => ({ uid: s.uid, name: s.name, role: s.role, pin: DEMO_STAFF[i]!.pin })),
  };
}

export const seedDemo = (world: World): DemoFacts => seedShop(world, GROCERY);

/** The seeds a stand-in starts with or is reset to: the grocery, or the restaurant with its tables. */
export const SEEDS = { demo: seedDemo, restaurant: (world: World): DemoFacts => seedShop(world, RESTAURANT) } as const;
export type SeedName = keyof typeof SEEDS;
export const SEED_NAMES = Object.keys(SEEDS) as SeedName[];

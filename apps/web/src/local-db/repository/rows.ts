// Rows of the shop database as the repository answers them, keyed by column name.

export interface ProductRow {
  [column: string]: unknown;
  uid: string;
  tenant_id: string;
  name_ar: string;
  name_en: string | null;
  sku: string | null;
  barcode: string | null;
  plu: string | null;
  category_uid: string | null;
  cost_price: number;
  min_stock: number;
  unit: string;
  image_path: string | null;
  is_active: number;
  online: number;
  online_price_minor: number | null;
  kind: string;
  kitchen_station_uid: string | null;
  updated_by_staff_uid: string | null;
  deleted_by_staff_uid: string | null;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
}

export interface OutboxRow {
  [column: string]: unknown;
  uid: string;
  table_name: string;
  action: string;
  row_uid: string;
  /** JSON text of an object. */
  payload: string;
  created_at: string;
  seq: number | null;
}

// The shop database's tables as this front end declares them. Edit here, then run
// `npm run generate:ddl -w apps/web` to rewrite replica-ddl.generated.ts.
//
// Synced tables carry "uid" (a ULID) as key, "tenant_id" and "created_at"; money
// is INTEGER minor units, quantities and factors are REAL, flags are INTEGER 0/1.
import {
  type RetiredObject,
  type SecretColumn,
  type TableDecl,
  int,
  ix,
  named,
  NN,
  nn,
  pk,
  real,
  table,
  text,
  uq,
} from "./declare";

// Soft-deleted rows keep their keys, so uniqueness holds among live rows only.
const LIVE = '"deleted_at" IS NULL';
const LIVE_BARCODE = '"deleted_at" IS NULL AND "barcode" IS NOT NULL';

const catalogue: TableDecl[] = [
  table("categories", [
    pk("uid"), text("tenant_id", NN), text("name_ar", NN), text("name_en"), text("parent_uid"),
    int("sort_order", nn("0")), int("is_active", nn("1")), text("kitchen_station_uid"), text("updated_by_staff_uid"),
    text("deleted_by_staff_uid"), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("parent_uid")]),
  table("products", [
    pk("uid"), text("tenant_id", NN), text("name_ar", NN), text("name_en"), text("sku"), text("barcode"), text("plu"),
    text("category_uid"), int("cost_price", nn("0")), real("min_stock", nn("0")), text("unit", nn("'piece'")),
    text("image_path"), int("is_active", nn("1")), int("online", nn("1")), int("online_price_minor"),
    text("kind", nn("'standard'")), text("kitchen_station_uid"), text("updated_by_staff_uid"),
    text("deleted_by_staff_uid"), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [
    ix("tenant_id"), ix("category_uid"), named("products_live_sku_key", uq("tenant_id", "sku"), LIVE),
    named("products_live_barcode_key", uq("tenant_id", "barcode"), LIVE_BARCODE),
    named("products_live_plu_key", uq("tenant_id", "plu"), LIVE), ix("tenant_id", "name_ar"),
  ]),
  table("product_units", [
    pk("uid"), text("tenant_id", NN), text("product_uid", NN), text("unit_name", NN), text("barcode"),
    real("conversion_factor", nn("1")), int("price_retail", nn("0")), int("price_wholesale"),
    int("price_half_wholesale"), int("price_cost"), int("is_base_unit", nn("0")), int("is_default", nn("0")),
    text("updated_by_staff_uid"), text("deleted_by_staff_uid"), text("created_at", NN), text("updated_at", NN),
    text("deleted_at"),
  ], [
    ix("tenant_id"), ix("product_uid"),
    named("product_units_live_barcode_key", uq("tenant_id", "barcode"), LIVE_BARCODE),
  ]),
  table("product_batches", [
    pk("uid"), text("tenant_id", NN), text("product_uid", NN), text("unit_uid"), text("batch_number", NN),
    text("expiry_date"), text("received_at", NN), text("source_receipt_item_uid"), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("product_uid"), ix("tenant_id", "expiry_date")]),
  table("product_import_batches", [
    pk("uid"), text("tenant_id", NN), text("imported_at", NN), text("finished_at"),
    text("imported_by_device_uid", NN), text("kind", NN), text("source_name"), int("created_count", nn("0")),
    int("updated_count", nn("0")), int("category_count", nn("0")), text("undo_plan", NN), text("undone_at"),
    text("undone_by_device_uid"), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("tenant_id", "imported_at")]),
  table("product_modifier_groups", [
    pk("uid"), text("tenant_id", NN), text("name_ar", NN), text("name_en", nn("''")), int("min_select", nn("0")),
    int("max_select", nn("1")), int("sort_order", nn("0")), int("is_active", nn("1")), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id")]),
  table("product_modifiers", [
    pk("uid"), text("tenant_id", NN), text("group_uid", NN), text("name_ar", NN), text("name_en", nn("''")),
    int("price_delta", nn("0")), int("is_active", nn("1")), int("sort_order", nn("0")), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("group_uid")]),
  table("product_modifier_group_links", [
    pk("uid"), text("tenant_id", NN), text("product_uid", NN), text("group_uid", NN), int("sort_order", nn("0")),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("product_uid"), ix("group_uid"), ix("product_uid", "group_uid")]),
  table("product_media", [
    pk("uid"), text("tenant_id", NN), text("product_uid", NN), text("path", NN), int("position", nn("0")),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("product_uid")]),
  table("product_recipe_items", [
    pk("uid"), text("tenant_id", NN), text("product_uid", NN), text("component_product_uid", NN),
    real("qty_per_unit", NN), int("sort_order", nn("0")), text("updated_by_staff_uid"), text("deleted_by_staff_uid"),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [
    ix("tenant_id"), ix("tenant_id", "product_uid"),
    named("product_recipe_items_live_component_key", uq("tenant_id", "product_uid", "component_product_uid"), LIVE),
  ]),
];

const salesAndCustomers: TableDecl[] = [
  table("invoices", [
    pk("uid"), text("tenant_id", NN), text("invoice_number", NN), int("subtotal", nn("0")),
    int("discount_amount", nn("0")), text("coupon_uid"), int("tax_amount", nn("0")), int("total", nn("0")),
    int("profit", nn("0")), text("currency", NN), text("status", nn("'completed'")), text("customer_uid"),
    text("customer_name"), text("customer_phone"), text("shift_uid"), text("staff_uid"), text("device_uid"),
    text("notes"), text("approved_by_staff_uid"), int("donation_minor"), text("sale_mode"), text("table_order_uid"),
    text("appointment_uid"), text("sold_at", NN), text("zatca_egs_unit_uid"), text("zatca_uuid"), int("zatca_icv"),
    text("zatca_hash"), text("zatca_prev_hash"), text("zatca_qr"), text("zatca_status"), text("zatca_xml_path"),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"), text("branch_uid"),
  ], [
    ix("tenant_id", "branch_uid"), ix("tenant_id"), uq("tenant_id", "invoice_number"), ix("tenant_id", "sold_at"),
    ix("shift_uid"), ix("customer_uid"), ix("table_order_uid"), ix("appointment_uid"),
    uq("tenant_id", "zatca_egs_unit_uid", "zatca_icv"),
  ]),
  table("invoice_items", [
    pk("uid"), text("tenant_id", NN), text("invoice_uid", NN), text("product_uid"), text("product_name", NN),
    text("unit_uid"), text("unit_name"), real("conversion_factor"), text("modifiers_text"),
    int("price_overridden", nn("0")), text("approved_by_staff_uid"), real("qty", NN), int("unit_price", NN),
    int("cost_price", nn("0")), int("discount", nn("0")), int("total", NN), int("profit", nn("0")),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("invoice_uid"), ix("product_uid")]),
  table("invoice_payments", [
    pk("uid"), text("tenant_id", NN), text("invoice_uid", NN), text("method", NN), int("amount", NN),
    text("ref_number"), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("invoice_uid")]),
  table("returns", [
    pk("uid"), text("tenant_id", NN), text("invoice_uid", NN), text("return_number", NN), text("reason"),
    text("refund_method"), int("total", nn("0")), text("currency", NN), text("staff_uid"), text("shift_uid"),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"), text("branch_uid"),
  ], [ix("tenant_id", "branch_uid"), ix("tenant_id"), uq("tenant_id", "return_number"), ix("invoice_uid")]),
  table("return_items", [
    pk("uid"), text("tenant_id", NN), text("return_uid", NN), text("invoice_item_uid"), text("product_uid"),
    real("qty", NN), int("amount", NN), int("restock", nn("1")), text("created_at", NN), text("updated_at", NN),
    text("deleted_at"),
  ], [ix("tenant_id"), ix("return_uid")]),
  table("vouchers", [
    pk("uid"), text("tenant_id", NN), text("voucher_number", NN), text("type", NN), int("amount", NN),
    text("currency", NN), text("category"), text("party_type"), text("party_uid"), text("party_name"),
    text("payment_method"), text("shift_uid"), text("staff_uid"), text("notes"), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"), text("branch_uid"),
  ], [ix("tenant_id", "branch_uid"), ix("tenant_id"), uq("tenant_id", "voucher_number"), ix("tenant_id", "type")]),
  table("held_orders", [
    pk("uid"), text("tenant_id", NN), text("cart", NN), text("customer_name"), text("staff_uid"), text("device_uid"),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id")]),
  table("quotations", [
    pk("uid"), text("tenant_id", NN), text("quotation_number", NN), text("customer_uid"), text("customer_name"),
    text("customer_phone"), text("currency", NN), int("subtotal", nn("0")), int("discount_amount", nn("0")),
    int("tax_amount", nn("0")), int("total", nn("0")), text("valid_until", NN), text("status", nn("'open'")),
    text("converted_invoice_uid"), text("staff_uid"), text("device_uid"), text("notes"), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"), text("branch_uid"),
  ], [ix("tenant_id", "branch_uid"), ix("tenant_id"), uq("tenant_id", "quotation_number"), ix("customer_uid")]),
  table("quotation_items", [
    pk("uid"), text("tenant_id", NN), text("quotation_uid", NN), text("product_uid"), text("product_name", NN),
    text("unit_uid"), text("unit_name"), real("qty", NN), int("unit_price", NN), int("discount", nn("0")),
    int("total", NN), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("quotation_uid")]),
  table("pos_customers", [
    pk("uid"), text("tenant_id", NN), text("name"), text("phone", NN), text("email"), text("address"),
    text("customer_type", nn("'retail'")), int("credit_limit", nn("0")), int("balance", nn("0")),
    int("loyalty_points", nn("0")), text("notes"), int("is_active", nn("1")), text("updated_by_staff_uid"),
    text("deleted_by_staff_uid"), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("tenant_id", "phone")]),
  table("loyalty_transactions", [
    pk("uid"), text("tenant_id", NN), text("customer_uid", NN), text("invoice_uid"), int("points_delta", NN),
    text("reason", NN), text("staff_uid"), text("created_at", NN),
  ], [ix("tenant_id"), ix("customer_uid"), ix("tenant_id", "customer_uid", "created_at")]),
  table("stored_value_ledger", [
    pk("uid"), text("tenant_id", NN), text("holder_kind", NN), text("holder_uid", NN), int("amount_delta", NN),
    text("currency", NN), text("reason", NN), text("invoice_uid"), text("return_uid"), text("staff_uid"),
    text("device_uid"), text("created_at", NN),
  ], [ix("tenant_id"), ix("tenant_id", "holder_kind", "holder_uid"), ix("invoice_uid")]),
  table("gift_cards", [
    pk("uid"), text("tenant_id", NN), text("code_hash", NN), text("last4", NN), int("issued_amount", NN),
    text("currency", NN), text("status", nn("'active'")), text("expires_on"), text("customer_uid"),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), uq("tenant_id", "code_hash"), ix("tenant_id", "last4")]),
  table("coupons", [
    pk("uid"), text("tenant_id", NN), text("code", NN), text("type", nn("'percentage'")), int("value", NN),
    int("min_purchase", nn("0")), int("max_uses", nn("0")), int("used_count", nn("0")), text("starts_at"),
    text("ends_at"), int("is_active", nn("1")), text("updated_by_staff_uid"), text("deleted_by_staff_uid"),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), named("coupons_live_code_key", uq("tenant_id", "code"), LIVE)]),
  table("discounts", [
    pk("uid"), text("tenant_id", NN), text("name_ar", NN), text("name_en"), text("type", nn("'percentage'")),
    int("value", NN), text("applies_to", nn("'all'")), text("target_uid"), int("min_purchase", nn("0")),
    text("starts_at"), text("ends_at"), int("is_active", nn("1")), text("updated_by_staff_uid"),
    text("deleted_by_staff_uid"), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id")]),
];

const stock: TableDecl[] = [
  table("stock_movements", [
    pk("uid"), text("tenant_id", NN), text("product_uid", NN), text("unit_uid"), real("qty_delta", NN),
    text("reason", NN), text("ref_type"), text("ref_uid"), text("device_uid"), text("staff_uid"), text("notes"),
    text("batch_uid"), int("sync_version"), text("created_at", NN), text("branch_uid"), text("transfer_receipt_uid"),
  ], [
    ix("tenant_id"), ix("product_uid"), ix("tenant_id", "product_uid", "created_at"),
    named("stock_movements_branch_lookup_idx", ix("tenant_id", "branch_uid", "product_uid", "batch_uid")),
    named("stock_movements_batch_lookup_idx", ix("tenant_id", "product_uid", "batch_uid")),
  ]),
  table("stock_checkpoints", [
    pk("uid"), text("tenant_id", NN), text("product_uid", NN), text("batch_uid"), real("qty_base", NN),
    int("covered_count", NN), int("boundary_version", NN), int("run_rows", NN), text("covered_through"),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"), text("branch_uid"),
  ], [
    ix("tenant_id"), ix("tenant_id", "product_uid", "batch_uid"),
    named("stock_checkpoints_branch_lookup_idx", ix("tenant_id", "branch_uid", "product_uid", "batch_uid")),
  ]),
  table("stocktakes", [
    pk("uid"), text("tenant_id", NN), text("status", nn("'in_progress'")), text("started_at", NN),
    text("completed_at"), text("staff_uid"), text("notes"), text("created_at", NN), text("updated_at", NN),
    text("deleted_at"), text("branch_uid"),
  ], [ix("tenant_id"), ix("tenant_id", "branch_uid")]),
  table("stocktake_items", [
    pk("uid"), text("tenant_id", NN), text("stocktake_uid", NN), text("product_uid", NN), real("system_qty", NN),
    real("counted_qty"), text("counted_at"), text("note"), text("created_at", NN), text("updated_at", NN),
    text("deleted_at"),
  ], [ix("tenant_id"), ix("stocktake_uid")]),
  table("stock_transfers", [
    pk("uid"), text("tenant_id", NN), text("transfer_number", NN), text("branch_uid", NN), text("to_branch_uid", NN),
    text("currency", NN), text("device_uid"), text("staff_uid"), text("notes"), text("dispatched_at", NN),
    text("created_at", NN),
  ], [
    ix("tenant_id"), ix("tenant_id", "to_branch_uid"), uq("tenant_id", "transfer_number"),
    named("stock_transfers_receiver_key", uq("tenant_id", "uid", "to_branch_uid")),
  ]),
  table("stock_transfer_items", [
    pk("uid"), text("tenant_id", NN), text("transfer_uid", NN), text("product_uid", NN), text("unit_uid"),
    text("batch_uid"), real("qty_base", NN), real("conversion_factor", nn("1")), int("unit_cost", nn("0")),
    text("created_at", NN),
  ], [
    ix("tenant_id"), ix("transfer_uid"),
    named("stock_transfer_items_transfer_key", uq("tenant_id", "uid", "transfer_uid")),
  ]),
  table("stock_transfer_receipts", [
    pk("uid"), text("tenant_id", NN), text("transfer_uid", NN), text("branch_uid", NN), text("device_uid"),
    text("staff_uid"), text("notes"), text("received_at", NN), text("created_at", NN),
  ], [ix("tenant_id"), named("stock_transfer_receipts_branch_key", uq("tenant_id", "uid", "branch_uid"))]),
  table("stock_transfer_receipt_items", [
    pk("uid"), text("tenant_id", NN), text("receipt_uid", NN), text("transfer_uid", NN),
    text("transfer_item_uid", NN), real("qty_received_base", NN), text("created_at", NN),
  ], [
    ix("tenant_id"), ix("receipt_uid"),
    named("stock_transfer_receipt_items_one_per_item", uq("tenant_id", "receipt_uid", "transfer_item_uid")),
  ]),
];

const purchasing: TableDecl[] = [
  table("suppliers", [
    pk("uid"), text("tenant_id", NN), text("name", NN), text("phone"), text("email"), text("address"),
    text("tax_number"), text("notes"), int("is_active", nn("1")), text("updated_by_staff_uid"),
    text("deleted_by_staff_uid"), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id")]),
  table("purchase_orders", [
    pk("uid"), text("tenant_id", NN), text("supplier_uid"), text("order_number", NN), text("status", nn("'draft'")),
    text("order_date", NN), text("received_at"), int("subtotal", nn("0")), int("tax_amount", nn("0")),
    int("total", nn("0")), text("currency", NN), text("notes"), text("created_at", NN), text("updated_at", NN),
    text("deleted_at"), text("branch_uid"),
  ], [ix("tenant_id"), ix("supplier_uid"), uq("tenant_id", "order_number"), ix("tenant_id", "branch_uid")]),
  table("purchase_order_items", [
    pk("uid"), text("tenant_id", NN), text("po_uid", NN), text("product_uid", NN), text("unit_uid"),
    real("conversion_factor"), real("qty_ordered", NN), real("qty_received", nn("0")), int("unit_cost", nn("0")),
    int("total", nn("0")), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("po_uid")]),
  table("purchase_receipts", [
    pk("uid"), text("tenant_id", NN), text("purchase_order_uid", NN), text("supplier_uid"), text("received_at", NN),
    text("received_by_staff_uid"), text("supplier_invoice_number"), text("notes"), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"), text("branch_uid"),
  ], [ix("tenant_id"), ix("purchase_order_uid"), ix("supplier_uid"), ix("tenant_id", "branch_uid")]),
  table("purchase_receipt_items", [
    pk("uid"), text("tenant_id", NN), text("receipt_uid", NN), text("purchase_order_item_uid", NN),
    text("product_uid", NN), text("unit_uid"), real("conversion_factor", nn("1")), real("qty_received", NN),
    int("unit_cost", nn("0")), int("total", nn("0")), text("created_at", NN), text("updated_at", NN),
    text("deleted_at"),
  ], [ix("tenant_id"), ix("receipt_uid"), ix("product_uid")]),
  table("supplier_returns", [
    pk("uid"), text("tenant_id", NN), text("supplier_uid", NN), text("receipt_uid"), text("returned_at", NN),
    text("returned_by_staff_uid"), text("reason"), text("notes"), int("total", nn("0")), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"), text("branch_uid"),
  ], [ix("tenant_id"), ix("supplier_uid"), ix("tenant_id", "branch_uid")]),
  table("supplier_return_items", [
    pk("uid"), text("tenant_id", NN), text("return_uid", NN), text("receipt_item_uid", NN), text("product_uid", NN),
    text("unit_uid"), real("conversion_factor", nn("1")), real("qty_returned", NN), int("unit_cost", nn("0")),
    int("total", nn("0")), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("return_uid"), ix("receipt_item_uid")]),
];

const staffShiftsAndTill: TableDecl[] = [
  table("staff_users", [
    pk("uid"), text("tenant_id", NN), text("name", NN), text("role", nn("'cashier'")), int("is_active", nn("1")),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id")]),
  table("staff_credentials", [
    pk("uid"), text("tenant_id", NN), text("staff_uid", NN), text("method", NN), text("identifier"),
    int("is_active", nn("1")), text("last_used_at"), text("created_at", NN), text("updated_at", NN),
    text("deleted_at"),
  ], [ix("tenant_id"), uq("tenant_id", "staff_uid", "method"), uq("tenant_id", "method", "identifier")]),
  table("staff_login_attempts", [
    pk("uid"), text("tenant_id", NN), text("staff_uid"), text("method", NN), text("identifier", NN),
    text("device_uid"), int("success", nn("0")), text("ip"), int("offline", nn("0")), text("created_at", NN),
  ], [
    ix("tenant_id"), ix("tenant_id", "method", "identifier", "created_at"),
    ix("tenant_id", "staff_uid", "created_at"),
  ]),
  table("staff_sessions", [
    pk("uid"), text("tenant_id", NN), text("staff_uid", NN), text("device_uid"), text("started_at", NN),
    text("last_seen_at", NN), text("ended_at"), text("ended_reason"), int("opened_offline", nn("0")),
    text("created_at", NN), text("updated_at", NN),
  ], [ix("tenant_id"), ix("tenant_id", "device_uid"), ix("tenant_id", "staff_uid")]),
  table("staff_passkeys", [
    pk("uid"), text("tenant_id", NN), text("staff_uid", NN), text("credential_id", NN), text("public_key", NN),
    int("counter", nn("0")), text("transports", nn("'[]'")), text("device_label", NN), text("aaguid"),
    text("created_at", NN), text("last_used_at"), text("revoked_at"), text("updated_at", NN),
  ], [uq("tenant_id", "credential_id")]),
  table("staff_branches", [
    pk("uid"), text("tenant_id", NN), text("staff_uid", NN), text("branch_uid", NN), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("tenant_id", "branch_uid")]),
  table("staff_pay_terms", [
    pk("uid"), text("tenant_id", NN), text("staff_uid", NN), int("salary_minor", NN), text("currency", NN),
    text("cycle", NN), text("effective_from", NN), int("deduct_absence", nn("0")), text("set_by_staff_uid"),
    text("device_uid"), text("created_at", NN),
  ], [ix("tenant_id"), ix("tenant_id", "staff_uid", "effective_from")]),
  table("staff_pay_events", [
    pk("uid"), text("tenant_id", NN), text("payee_staff_uid", NN), text("kind", NN), int("amount_delta", NN),
    text("currency", NN), text("expense_uid"), text("shift_uid"), text("period_start"), text("period_end"),
    text("note"), text("recorded_by_staff_uid"), text("device_uid"), text("created_at", NN),
  ], [ix("tenant_id"), ix("tenant_id", "payee_staff_uid"), ix("expense_uid")]),
  table("staff_attendance", [
    pk("uid"), text("tenant_id", NN), text("branch_uid", NN), text("device_uid", NN), text("staff_uid", NN),
    text("kind", NN), text("method", NN), text("recorded_by_staff_uid"), text("occurred_at", NN), text("note"),
    text("created_at", NN),
  ], [ix("tenant_id", "staff_uid", "occurred_at")]),
  table("shifts", [
    pk("uid"), text("tenant_id", NN), text("staff_uid", NN), int("opening_cash", nn("0")), int("closing_cash"),
    int("expected_cash"), int("total_sales", nn("0")), int("total_invoices", nn("0")), text("status", nn("'open'")),
    text("opened_at", NN), text("closed_at"), text("device_uid"), text("variance_note"), text("closed_by_staff_uid"),
    text("count_breakdown"), text("approved_by_staff_uid"), text("approved_at"), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"), text("branch_uid"),
  ], [ix("tenant_id", "branch_uid"), ix("tenant_id"), ix("tenant_id", "status")]),
  table("expenses", [
    pk("uid"), text("tenant_id", NN), text("title", NN), int("amount", NN), text("currency", NN), text("category"),
    text("payment_method"), text("notes"), text("shift_uid"), text("staff_uid"), text("expense_date", NN),
    int("is_recurring", nn("0")), text("recurrence_interval"), text("updated_by_staff_uid"),
    text("deleted_by_staff_uid"), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
    text("branch_uid"),
  ], [ix("tenant_id", "branch_uid"), ix("tenant_id"), ix("tenant_id", "expense_date")]),
  table("till_events", [
    pk("uid"), text("tenant_id", NN), text("branch_uid", NN), text("device_uid", NN), text("staff_uid"),
    text("kind", NN), text("occurred_at", NN), text("product_uid"), text("table_order_uid"), real("qty"),
    int("amount_minor"), text("currency"), text("reason"), text("created_at", NN),
  ], [ix("tenant_id", "occurred_at")]),
  table("guard_report_views", [
    pk("uid"), text("tenant_id", NN), text("device_uid", NN), text("staff_uid", NN), text("report_week", NN),
    text("viewed_at", NN), text("created_at", NN),
  ]),
];

const restaurant: TableDecl[] = [
  table("restaurant_tables", [
    pk("uid"), text("tenant_id", NN), text("name", NN), int("capacity", nn("4")), text("status", nn("'available'")),
    text("floor", nn("'main'")), real("pos_x", nn("0")), real("pos_y", nn("0")), text("shape", nn("'square'")),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"), text("branch_uid"),
  ], [ix("tenant_id"), ix("tenant_id", "branch_uid")]),
  table("table_orders", [
    pk("uid"), text("tenant_id", NN), text("table_uid", NN), text("status", nn("'open'")), text("items", NN),
    int("subtotal", nn("0")), int("total", nn("0")), text("waiter"), text("notes"), text("closed_at"),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"), text("branch_uid"),
  ], [ix("tenant_id", "branch_uid"), ix("tenant_id"), ix("table_uid"), ix("tenant_id", "status")]),
  table("kitchen_stations", [
    pk("uid"), text("tenant_id", NN), text("name", NN), int("sort_order", nn("0")), int("is_active", nn("1")),
    text("updated_by_staff_uid"), text("deleted_by_staff_uid"), text("created_at", NN), text("updated_at", NN),
    text("deleted_at"),
  ], [ix("tenant_id")]),
];

const appointments: TableDecl[] = [
  table("service_offerings", [
    pk("uid"), text("tenant_id", NN), text("name_ar", NN), text("name_en", nn("''")), int("duration_minutes", NN),
    int("price_minor", nn("0")), text("product_uid"), int("is_active", nn("1")), int("sort_order", nn("0")),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id")]),
  table("providers", [
    pk("uid"), text("tenant_id", NN), text("staff_uid", NN), text("display_name_ar", NN),
    text("display_name_en", nn("''")), int("is_active", nn("1")), int("sort_order", nn("0")), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("staff_uid")]),
  table("provider_services", [
    pk("uid"), text("tenant_id", NN), text("provider_uid", NN), text("service_uid", NN), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), ix("provider_uid"), ix("service_uid")]),
  table("availability_rules", [
    pk("uid"), text("tenant_id", NN), text("provider_uid", NN), text("kind", NN), text("weekday"), text("on_date"),
    text("start_time"), text("end_time"), int("slot_minutes"), text("created_at", NN), text("updated_at", NN),
    text("deleted_at"),
  ], [ix("tenant_id"), ix("provider_uid")]),
  table("appointments", [
    pk("uid"), text("tenant_id", NN), text("channel", NN), text("external_id"), text("status", nn("'booked'")),
    text("provider_uid", NN), text("service_uid", NN), text("service_name_ar", NN), text("service_name_en", nn("''")),
    int("duration_minutes", NN), int("price_minor", nn("0")), text("starts_at", NN), text("ends_at", NN),
    text("platform_customer_uid"), text("membership_uid"), text("customer_name"), text("customer_phone"),
    text("notes"), int("deposit_minor"), text("deposit_tender"), text("deposit_invoice_uid"),
    text("converted_invoice_uid"), text("customer_locale"), text("reminder_enqueued_at"), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"),
  ], [
    ix("tenant_id"), named("appointments_provider_starts_idx", ix("tenant_id", "provider_uid", "starts_at")),
    named("appointments_starts_idx", ix("tenant_id", "starts_at")),
    named("appointments_channel_external_key", uq("tenant_id", "channel", "external_id")),
  ]),
  table("appointment_settings", [
    pk("uid"), text("tenant_id", NN), int("booking_enabled", nn("0")), int("reminder_hours", nn("24")),
    int("cancel_cutoff_hours", nn("4")), int("horizon_days", nn("30")), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id")]),
];

const shopAndBranches: TableDecl[] = [
  table("store_settings", [
    pk("uid"), text("tenant_id", NN), text("key", NN), text("value", NN), text("created_at", NN),
    text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id"), named("store_settings_live_key_key", uq("tenant_id", "key"), LIVE)]),
  table("storefront_settings", [
    pk("uid"), text("tenant_id", NN), int("ordering_enabled", nn("1")), int("pickup_enabled", nn("1")),
    int("courier_enabled", nn("0")), text("hours"), text("delivery_zones"), text("couriers"),
    int("accept_window_minutes", nn("10")), int("min_order_minor"), text("accent"), text("logo_path"),
    text("table_names"), text("created_at", NN), text("updated_at", NN), text("deleted_at"),
    text("fulfilment_branch_uid"),
  ], [ix("tenant_id")]),
  table("branches", [
    pk("uid"), text("tenant_id", NN), text("name_ar", NN), text("name_en"), text("code", NN), text("phone"),
    text("address"), text("eta_branch_code"), text("receipt_footer"), text("status", nn("'active'")),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ], [ix("tenant_id")]),
  table("device_branches", [
    pk("uid"), text("tenant_id", NN), text("bound_device_uid", NN), text("branch_uid", NN),
    text("bound_by_account_uid"), text("created_at", NN),
  ], [ix("tenant_id"), named("device_branches_one_per_device", uq("tenant_id", "bound_device_uid"))]),
  table("shop_rules", [
    pk("uid"), text("tenant_id", NN), text("trigger", NN), text("subject_type", NN), text("subject_uid"),
    text("subject_label"), text("params", NN), text("actions", NN), int("enabled", nn("1")), text("sentence"),
    text("language"), int("cooldown_hours", nn("24")), text("created_by_staff_uid"), text("updated_by_staff_uid"),
    text("created_at", NN), text("updated_at", NN), text("deleted_at"),
  ]),
  table("shop_rule_alerts", [
    pk("uid"), text("tenant_id", NN), text("branch_uid", NN), text("rule_uid", NN), text("fired_at", NN),
    text("subject_type", NN), text("subject_uid"), text("subject_label"), text("numbers", NN), text("device_uid"),
    text("staff_uid"), text("created_at", NN),
  ], [ix("tenant_id", "rule_uid", "fired_at"), ix("tenant_id", "fired_at")]),
];

/** The device's own bookkeeping: changes not yet pushed, and local key-value state. */
const bookkeeping: TableDecl[] = [
  table("outbox", [
    pk("uid"), text("table_name", NN), text("action", NN), text("row_uid", NN), text("payload", NN),
    text("created_at", NN), int("seq"),
  ], [ix("seq"), ix("created_at"), ix("table_name", "row_uid")]),
  table("meta", [
    pk("key"), text("value"),
  ]),
];

/** The tables that the cloud and this device keep in step, in schema order. */
export const syncedTables: readonly TableDecl[] = [
  ...catalogue,
  ...salesAndCustomers,
  ...stock,
  ...purchasing,
  ...staffShiftsAndTill,
  ...restaurant,
  ...appointments,
  ...shopAndBranches,
];

/** Every table of the main schema, in the order its statements are written. */
export const replicaTables: readonly TableDecl[] = [...syncedTables, ...bookkeeping];

/** The invoice chain's device-local tables, created by the e-invoicing code before it first touches them. */
export const zatcaTables: readonly TableDecl[] = [
  table("zatca_chain_state", [
    pk("egs_unit_uid"), text("tenant_id", NN), int("issued_icv", nn("0")), int("committed_icv", nn("0")),
    text("last_invoice_hash", NN), text("updated_at", NN),
  ]),
  table("zatca_chain_positions", [
    pk("invoice_uid"), text("tenant_id", NN), text("egs_unit_uid", NN), int("icv", NN), text("previous_hash", NN),
    text("invoice_hash"), text("status", NN), text("note"), text("reserved_at", NN), text("settled_at"),
  ], [uq("egs_unit_uid", "icv"), ix("egs_unit_uid", "status")]),
  table("zatca_credit_notes", [
    pk("return_uid"), text("tenant_id", NN), text("invoice_uid", NN), text("egs_unit_uid", NN),
    text("credit_note_number", NN), text("zatca_uuid"), int("icv"), text("invoice_hash"), text("qr"),
    text("status", NN), text("reason"), text("error"), int("total", nn("0")), text("currency", NN),
    text("issued_at", NN), text("created_at", NN), text("updated_at", NN),
  ], [ix("tenant_id", "status"), ix("invoice_uid")]),
];

/**
 * Tables whose rows belong to a branch. A row without one belongs to the shop's
 * main branch, whose uid is the shop id: pulled rows are filled so, and rows
 * written before branches existed are stamped so once.
 */
export const branchScopedTables: readonly string[] = [
  "stock_movements", "stock_checkpoints", "stocktakes", "purchase_orders", "purchase_receipts", "supplier_returns",
  "shifts", "invoices", "returns", "vouchers", "expenses", "restaurant_tables", "table_orders", "quotations",
];

/** Objects of earlier schemas: the unique indexes that live-only ones replaced, and the old roles table. */
export const retiredObjects: readonly RetiredObject[] = [
  { kind: "INDEX", name: "product_units_tenant_id_barcode_index" },
  { kind: "INDEX", name: "products_tenant_id_barcode_index" },
  { kind: "INDEX", name: "products_tenant_id_sku_index" },
  { kind: "INDEX", name: "products_tenant_id_plu_index" },
  { kind: "INDEX", name: "coupons_tenant_id_code_index" },
  { kind: "INDEX", name: "store_settings_tenant_id_key_index" },
  { kind: "TABLE", name: "roles" },
];

/** Columns that a device never keeps; old files may still hold them. */
export const secretColumns: readonly SecretColumn[] = [
  { table: "staff_users", column: "pin_hash" },
  { table: "staff_credentials", column: "secret_hash" },
];

import { useEffect, useState, type FormEvent, type KeyboardEvent } from "react";
import { useTranslation } from "react-i18next";
import { Actions, Badge, Button, CellInput, EmptyRow, FormGrid, Notice, RowAction, SelectField, TableFrame, TextField } from "@wendrilo/ui";
import type { PurchasableProduct } from "../../local-db/repository/stock-writes/purchase-reads";
import type { SupplierListing } from "../../local-db/repository/stock-writes/suppliers";
import { formatNumber } from "../../i18n/number-format";
import { marginHint } from "../../purchasing/margin";
import { errorText } from "./error-text";
import { PurchasesView } from "./purchases-view";
import type { StoreSetup } from "./store-setup";
import { typedMinor, typedQty } from "./typed-number";

interface DraftLine {
  key: string;
  product: PurchasableProduct;
  unitUid: string | null;
  qty: string;
  cost: string;
}

const unitsOf = (product: PurchasableProduct) =>
  product.units as { uid: string; unit_name: string; conversion_factor: number; is_base_unit: number; price_retail: number }[];

// A new order: its supplier, and products found by name, SKU or a scanned barcode, each with unit, quantity
// and cost, and the margin the retail price would leave.
export function NewOrder({ setup, onDone }: { setup: StoreSetup; onDone: (uid: string | null) => void }) {
  const { t, i18n } = useTranslation();
  const [suppliers, setSuppliers] = useState<SupplierListing[]>([]);
  const [supplierUid, setSupplierUid] = useState("");
  const [text, setText] = useState("");
  const [found, setFound] = useState<PurchasableProduct[]>([]);
  const [lines, setLines] = useState<DraftLine[]>([]);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    void setup.purchasing.listSuppliers().then((list) => {
      setSuppliers(list);
      setSupplierUid((current) => current || list[0]?.uid || "");
    });
  }, [setup]);

  const add = (product: PurchasableProduct) => {
    const base = unitsOf(product).find((u) => u.is_base_unit === 1);
    const cost = Number(product.cost_price ?? 0);
    setLines((list) => [...list, { key: `${product.uid}-${list.length}`, product, unitUid: base?.uid ?? null, qty: "1", cost: (cost / 100).toFixed(2) }]);
    setText("");
    setFound([]);
  };

  // The scanner types digits and Enter: one exact hit is added at once.
  const search = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    setup.purchasing.searchPurchasableProducts(text).then((hits) => (hits.length === 1 ? add(hits[0]!) : setFound(hits)), (error: unknown) => setFailure(errorText(t, error)));
  };

  const change = (key: string, patch: Partial<DraftLine>) => setLines((list) => list.map((line) => (line.key === key ? { ...line, ...patch } : line)));

  const save = (status: "draft" | "ordered") => (event?: FormEvent) => {
    event?.preventDefault();
    const request = [];
    for (const line of lines) {
      const qty = typedQty(line.qty);
      const unitCost = typedMinor(line.cost);
      if (qty === null || qty <= 0) return setFailure(t("store.errors.NOT_POSITIVE_QTY"));
      if (unitCost === null || unitCost < 0) return setFailure(t("store.errors.INVALID_COST"));
      request.push({ productUid: line.product.uid, unitUid: line.unitUid, qtyOrdered: qty, unitCost });
    }
    setup.actions.createPurchaseOrder({ supplierUid, status, lines: request }).then(({ uid }) => onDone(uid), (error: unknown) => setFailure(errorText(t, error)));
  };

  return (
    <PurchasesView title={t("purchases.orders.add")} onBack={() => onDone(null)}>
      <form onSubmit={save("ordered")} aria-label={t("purchases.orders.add")}>
        <FormGrid>
          <SelectField label={t("purchases.suppliers.name")} name="supplier" value={supplierUid} onChange={setSupplierUid}>
            {suppliers.map((s) => (
              <option key={s.uid} value={s.uid}>
                {s.name}
              </option>
            ))}
          </SelectField>
          <TextField label={t("purchases.orders.findProduct")} name="product-search" value={text} onChange={setText} onKeyDown={search} autoFocus />
        </FormGrid>
        {found.length > 0 ? (
          <ul className="wn-hit-list" aria-label={t("purchases.orders.findProduct")}>
            {found.map((product) => (
              <li key={product.uid}>
                <Button variant="quiet" onClick={() => add(product)}>
                  <bdi>{product.name_ar}</bdi>
                </Button>
              </li>
            ))}
          </ul>
        ) : null}
        <TableFrame>
          <table data-table="order-lines" aria-label={t("purchases.orders.add")}>
            <thead>
              <tr>
                <th scope="col">{t("purchases.orders.product")}</th>
                <th scope="col">{t("purchases.orders.unit")}</th>
                <th scope="col" className="wn-end">{t("purchases.orders.qty")}</th>
                <th scope="col" className="wn-end">{t("purchases.orders.cost")}</th>
                <th scope="col">
                  <span className="wn-visually-hidden">{t("purchases.orders.marginColumn")}</span>
                </th>
                <th scope="col">
                  <span className="wn-visually-hidden">{t("store.remove")}</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {lines.length === 0 ? (
                <EmptyRow columns={6}>{t("purchases.orders.noLines")}</EmptyRow>
              ) : null}
              {lines.map((line) => {
                const unit = unitsOf(line.product).find((u) => u.uid === line.unitUid);
                const hint = marginHint(unit?.price_retail, typedMinor(line.cost) ?? Number.NaN);
                return (
                  <tr key={line.key} data-line={line.product.uid}>
                    <td>
                      <bdi>{line.product.name_ar}</bdi>
                    </td>
                    <td>
                      <select className="wn-cell-input" aria-label={t("purchases.orders.unit")} value={line.unitUid ?? ""} onChange={(e) => change(line.key, { unitUid: e.target.value || null })}>
                        {unitsOf(line.product).length === 0 ? <option value="">{String(line.product.unit)}</option> : null}
                        {unitsOf(line.product).map((u) => (
                          <option key={u.uid} value={u.uid}>
                            {u.unit_name}
                          </option>
                        ))}
                      </select>
                    </td>
                    <td>
                      <CellInput figure label={t("purchases.orders.qty")} name="line-qty" value={line.qty} onChange={(qty) => change(line.key, { qty })} />
                    </td>
                    <td>
                      <CellInput figure label={t("purchases.orders.cost")} name="line-cost" value={line.cost} onChange={(cost) => change(line.key, { cost })} />
                    </td>
                    <td data-margin={hint ? (hint.thin ? "thin" : "ok") : "none"}>
                      {hint ? <Badge tone={hint.thin ? "warning" : undefined}>{t(hint.thin ? "purchases.orders.marginThin" : "purchases.orders.margin", { percent: formatNumber(hint.percent, i18n.language) })}</Badge> : null}
                    </td>
                    <RowAction label={t("store.remove")} onClick={() => setLines((list) => list.filter((l) => l.key !== line.key))} />
                  </tr>
                );
              })}
            </tbody>
          </table>
        </TableFrame>
        {failure ? <Notice tone="error">{failure}</Notice> : null}
        <Actions>
          <Button type="submit" variant="primary" name="save-ordered">
            {t("purchases.orders.saveOrdered")}
          </Button>
          <Button onClick={() => save("draft")()}>{t("purchases.orders.saveDraft")}</Button>
        </Actions>
      </form>
    </PurchasesView>
  );
}

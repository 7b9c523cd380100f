// What a cart came from, to be linked to its invoice once the sale is posted.
export interface SaleLinks {
  /** The restaurant order, with the picked parts that were sold. */
  readonly tableOrder?: { readonly orderUid: string; readonly label: string; readonly parts?: unknown };
  /** An order of the shop's storefront; an "online" tender needs it paid. */
  readonly onlineOrder?: { readonly orderUid: string; readonly paid: boolean };
  readonly quotationUid?: string;
  readonly appointmentUid?: string;
}

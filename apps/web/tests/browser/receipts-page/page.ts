// Hands the browser receipt pieces to the test that drives this page.
import { fitPageHeight, printHtml } from "../../../src/receipts/print-html";
import { qrCodeSvg } from "../../../src/receipts/qr-code";
import { receiptDocument } from "../../../src/receipts/receipt-document";
import { receiptHtml } from "../../../src/receipts/receipt-html";
import { shiftReportHtml } from "../../../src/receipts/shift-report-html";

Object.assign(globalThis, { receiptsPage: { fitPageHeight, printHtml, qrCodeSvg, receiptDocument, receiptHtml, shiftReportHtml } });

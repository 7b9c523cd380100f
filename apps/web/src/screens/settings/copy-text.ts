// Copies text to the clipboard: the asynchronous clipboard where the web view grants it, else the
// older copy command on a selected field (some web views refuse the first outside a browser tab).
export async function copyText(text: string, doc: Document = document): Promise<void> {
  try {
    await doc.defaultView!.navigator.clipboard.writeText(text);
    return;
  } catch {
    // Falls through to the copy command.
  }
  const field = doc.createElement("textarea");
  field.value = text;
  field.setAttribute("readonly", "");
  field.style.position = "fixed";
  field.style.opacity = "0";
  doc.body.appendChild(field);
  try {
    field.select();
    if (!doc.execCommand("copy")) throw new Error("the web view refused to copy");
  } finally {
    field.remove();
  }
}

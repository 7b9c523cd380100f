export { ListMore, type ListMoreProps } from "./list-more";
export { Button, type ButtonProps, type ButtonVariant } from "./button";
export { ModalDialog, type ModalDialogProps } from "./modal-dialog";
export { Field, type FieldFrame } from "./field";
export { NumberField, type NumberFieldProps } from "./number-field";
export { Keypad, type KeypadProps } from "./keypad";
export { keypadEntry, type KeypadKey, type KeypadLimits } from "./keypad-entry";
export { BarChart, type BarChartProps, type ChartPoint } from "./bar-chart";

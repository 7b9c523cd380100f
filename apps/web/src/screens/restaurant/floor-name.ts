// The restaurant's default floor is kept under a fixed name; people see and type it in their own words.
import { MAIN_FLOOR } from "../../restaurant/rows";

/** The floor as people read it. */
export const floorText = (floor: string, mainFloorText: string): string => (floor === MAIN_FLOOR ? mainFloorText : floor);

/** The floor a typed name means: nothing, or the default floor's name as shown, is the default floor. */
export function floorOfTyped(typed: string, mainFloorText: string): string {
  const name = typed.trim();
  return name === "" || name === mainFloorText.trim() ? MAIN_FLOOR : name;
}

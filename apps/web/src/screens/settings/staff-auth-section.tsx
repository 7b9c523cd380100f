export function StaffAuthSection() {
  return null;
}

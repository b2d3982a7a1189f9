/*
 * Answers reverse geocoding from a fixed table in memory, with no network call. The helper turns
 * one row of literals into a place, the table is built from such rows on first use, and a lookup
 * scans it all for the closest row in reach.
 */
#include "platform/kits/mapservice/MapServicePlaces.h"

namespace {
// The texts are positional and of one type, so a swapped pair still compiles. None may be null,
// since each is made into a std::string.
MapServicePlace place(double latitude, double longitude, const char* province, const char* city,
                      const char* district, const char* citycode, const char* adcode, const char* street,
                      const char* number, const char* poi, const char* aoi, const char* formatted) {
  MapServicePlace p;
  p.position = {latitude, longitude};
  p.radius = 6000;
  p.address.formattedAddress = formatted;
  p.address.country = "中国";
  p.address.province = province;
  p.address.city = city;
  p.address.district = district;
  p.address.citycode = citycode;
  p.address.adcode = adcode;
  p.address.street = street;
  p.address.number = number;
  p.address.POIName = poi;
  p.address.AOIName = aoi;
  return p;
}
}  // namespace

const std::vector<MapServicePlace>& MapServicePlaces::all() {
  // Built once, on the first call; C++ makes that initialisation thread-safe, and the table is
  // const afterwards.
  static const std::vector<MapServicePlace> places = {
      place(39.908722, 116.397499, "北京市", "北京市", "东城区", "010", "110101", "东长安街", "1号", "天安门",
            "天安门广场", "北京市东城区东华门街道东长安街1号天安门"),
      place(31.239703, 121.499763, "上海市", "上海市", "浦东新区", "021", "310115", "世纪大道", "1号",
            "东方明珠广播电视塔", "陆家嘴", "上海市浦东新区陆家嘴街道世纪大道1号东方明珠广播电视塔"),
      place(23.106414, 113.324553, "广东省", "广州市", "海珠区", "020", "440105", "阅江西路", "222号", "广州塔",
            "海心沙", "广东省广州市海珠区赤岗街道阅江西路222号广州塔"),
      place(22.543096, 114.057865, "广东省", "深圳市", "福田区", "0755", "440304", "福中三路", "2012号",
            "深圳市民中心", "市民广场", "广东省深圳市福田区莲花街道福中三路2012号深圳市民中心"),
      place(30.242865, 120.148186, "浙江省", "杭州市", "西湖区", "0571", "330106", "龙井路", "1号",
            "西湖风景名胜区", "西湖", "浙江省杭州市西湖区西湖街道龙井路1号西湖风景名胜区"),
      place(30.657401, 104.065861, "四川省", "成都市", "青羊区", "028", "510105", "人民南路一段", "86号",
            "天府广场", "天府广场", "四川省成都市青羊区西御河街道人民南路一段86号天府广场"),
  };
  return places;
}

std::optional<MapServiceReGeocode> MapServicePlaces::reverseGeocode(CLLocationCoordinate2D gcj02) {
  const MapServicePlace* nearest = nullptr;
  double best = 0;
  for (const auto& p : all()) {
    const double d = CLLocationDistanceBetween(gcj02, p.position);
    // The radius is inclusive: 6000 m matches, 6001 m does not. The null test lets the first match
    // in although best starts at 0; on equal distances the earlier row stays.
    if (d <= p.radius && (!nearest || d < best)) {
      nearest = &p;
      best = d;
    }
  }
  if (!nearest) return std::nullopt;
  return nearest->address;
}

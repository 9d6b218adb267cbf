"""The run-control values: every field of records R1 to R9 by its name, the ones a case may
set under [control], and the defaults floodcase starts from."""

RECORDS = {
    "R1": ["interpolation_order", "snapshot_count", "station_output_count"],
    "R2": ["time_step", "theta", "report_interval", "minimum_depth", "structure_weight",
           "flow_limit"],
    "R3": ["cover_fraction_switch", "time_unit_code", "control_grid_switch", "boundary_code"],
    "R4": ["rain_factor", "dike_coefficient", "variogram_parameter", "loss_option",
           "wet_threshold"],
    "R5": ["grid_variant", "rain_mode", "output_mode", "roughness_switch", "kriging_switch",
           "station_index_flag", "coordinate_switch", "source_switch"],
    "R6": ["default_xman", "series_intervals", "start_time", "end_time", "slope_limit",
           "ground_level_limit"],
    "R7": ["station_record_variant", "river_grid_switch", "inner_boundary_switch"],
    "R8": ["pump_start_step", "pump_count", "solver_index_limit", "pump_discharge_factor"],
    "R9": ["infiltration_final_rate", "infiltration_initial_rate", "infiltration_decay",
           "infiltration_time_scale", "infiltration_factor"],
}

INTEGERS = set(RECORDS["R1"] + RECORDS["R3"] + RECORDS["R5"] + RECORDS["R7"]
               + ["series_intervals", "pump_start_step", "pump_count", "solver_index_limit"])

# Values a case file may give by name under [control]; the others follow from its tables.
TUNABLE = {
    "interpolation_order": 2,
    "theta": 0.5,
    "minimum_depth": 0.001,
    "structure_weight": 0.5,
    "flow_limit": 5.0,
    "rain_factor": 1.0,
    "dike_coefficient": 1.0,
    "variogram_parameter": 0.0,
    "wet_threshold": 0.05,
    "output_mode": 1,
    "slope_limit": 0.5,
    "ground_level_limit": 9999.0,
    "pump_start_step": 0,
    "solver_index_limit": 1,
    "pump_discharge_factor": 1.0,
    "infiltration_final_rate": 0.0,
    "infiltration_initial_rate": 0.0,
    "infiltration_decay": 0.0,
    "infiltration_factor": 0.0,
    "halving_time": 999.0,
}

TIME_UNITS = {"day": 0, "hour": 1, "minute": 2, "second": 3}
SECONDS_PER_UNIT = {0: 86400.0, 1: 3600.0, 2: 60.0, 3: 1.0}

_SIDE_SETS = [(), ("north",), ("west",), ("south",), ("east",), ("north", "west"),
              ("north", "south"), ("north", "east"), ("west", "south"), ("west", "east"),
              ("south", "east"), ("north", "west", "south"), ("north", "west", "east"),
              ("north", "south", "east"), ("west", "south", "east"),
              ("north", "west", "south", "east")]
BOUNDARY_CODES = {frozenset(sides): code for code, sides in enumerate(_SIDE_SETS)}

// The shared base library: windows, data modules and routines every module of the system uses.
